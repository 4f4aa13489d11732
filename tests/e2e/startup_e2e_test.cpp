// The real program on a pseudo-terminal: start in an empty directory, name
// a memlet file, look at the help, end; and the ways a run can end early.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "e2e/program_in_temp_dir.h"
#include "platform/cp437.h"
#include "support/fakes.h"
#include "support/pty_session.h"

namespace gm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 5000ms;

class StartUpE2E : public ProgramInTempDir {};

TEST_F(StartUpE2E, NameAFileLookAtHelpAndEnd) {
  TempDir::write_file("GOMEMLET.HLP", shipped_help());
  PtySession pty(GOMEMLET_BINARY, options());
  ASSERT_TRUE(pty.started());
  ASSERT_TRUE(pty.wait_for_text(21, "REMINDER FILENAME?: ", kWait)) << pty.screen().dump();
  EXPECT_TRUE(pty.wait_for_text(3, "Welcome to  GO-MEMLET", kWait));
  EXPECT_TRUE(pty.raw_mode());

  pty.send("MEMLETS.DAT\r");
  ASSERT_TRUE(pty.wait_for_text(1, "THINGS TO DO", kWait)) << pty.screen().dump();
  ASSERT_TRUE(pty.wait_for_text(6, "ACTION:  A", kWait));

  pty.send("\x1bOP");  // F1 as xterm sends it
  ASSERT_TRUE(pty.wait_for_text(1, " ESC=ESCAPE  ENTER=MORE HELP ", kWait)) << pty.screen().dump();
  ASSERT_TRUE(pty.wait_for_text(2, "GO-MEMLET  -  HELP", kWait)) << pty.screen().dump();
  pty.send("\r");  // the second page
  ASSERT_TRUE(pty.wait_for_text(2, "THE MAIN SCREEN - ACTIONS", kWait)) << pty.screen().dump();
  pty.send("\x1b");  // Esc at the page end: back to the main screen
  ASSERT_TRUE(pty.wait_for_text(1, "THINGS TO DO", kWait)) << pty.screen().dump();
  ASSERT_TRUE(pty.wait_for_text(13, "\xBA", kWait));

  pty.send("E");
  const auto status = pty.wait_for_exit(kWait);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  EXPECT_FALSE(pty.raw_mode());
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), "MEMLETS.DAT\r\n");
  EXPECT_TRUE(TempDir::exists("MEMLETS.DAT"));
}

TEST_F(StartUpE2E, TheRememberedNameIsOfferedAndABlankNameIsRefused) {
  TempDir::write_file("GOMEMLET.CTL", "OLD.DAT\r\n");
  PtySession pty(GOMEMLET_BINARY, options());
  ASSERT_TRUE(pty.wait_for_text(21, "REMINDER FILENAME?: OLD.DAT", kWait)) << pty.screen().dump();
  // Blank the name out: Backspace cannot (it only takes back typed keys), so
  // type seven spaces over it.
  pty.send("       \r");
  ASSERT_TRUE(pty.wait_for_text(1, "ERROR READING CONTROL RECORD", kWait)) << pty.screen().dump();
  EXPECT_TRUE(pty.running());
  pty.send("x");
  const auto status = pty.wait_for_exit(kWait);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  EXPECT_FALSE(pty.raw_mode());
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), "\r\n");
  EXPECT_FALSE(TempDir::exists("OLD.DAT"));
}

TEST_F(StartUpE2E, AHangUpAtThePromptEndsWithCodeZeroAndKeepsTheName) {
  TempDir::write_file("GOMEMLET.CTL", "OLD.DAT\r\n");
  PtySession pty(GOMEMLET_BINARY, options());
  ASSERT_TRUE(pty.wait_for_text(21, "REMINDER FILENAME?: OLD.DAT", kWait)) << pty.screen().dump();
  pty.send("NE");
  pty.pump(200ms);
  pty.hang_up();
  const auto status = pty.wait_for_exit(kWait);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  // A hung-up terminal has no settings left to read or restore.
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), "OLD.DAT\r\n");
  EXPECT_FALSE(TempDir::exists("OLD.DAT"));
}

TEST_F(StartUpE2E, AHangUpOnTheMainScreenEndsWithCodeZero) {
  PtySession pty(GOMEMLET_BINARY, options());
  ASSERT_TRUE(pty.wait_for_text(21, "REMINDER FILENAME?: ", kWait));
  pty.send("M.DAT\r");
  ASSERT_TRUE(pty.wait_for_text(1, "THINGS TO DO", kWait)) << pty.screen().dump();
  pty.hang_up();
  const auto status = pty.wait_for_exit(kWait);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  EXPECT_TRUE(TempDir::exists("M.DAT"));
}

}  // namespace
}  // namespace gm::test
