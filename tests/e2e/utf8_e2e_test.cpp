// The real program on a pseudo-terminal, with text that is not ASCII at
// every place where it meets Linux: the name typed at the prompt (and
// characters code page 437 lacks, refused with the bell), the control file,
// the help file, a description typed in and printed to PRN.
#include <gtest/gtest.h>

#include <string>

#include "e2e/program_in_temp_dir.h"
#include "support/fakes.h"
#include "support/proof_program.h"
#include "support/pty_session.h"

namespace gm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 5000ms;

// é ü ß ñ Ä and box characters, in UTF-8 and in code page 437.
const std::string kNameUtf8 = "Caf\xC3\xA9-\xC3\xBC\xC3\x9F\xC3\xB1\xC3\x84\xE2\x95\x90.DAT";
const std::string kNameCp437 = "Caf\x82-\x81\xE1\xA4\x8E\xCD.DAT";
const std::string kTextUtf8 = "M\xC3\xBCller \xC3\x9F\xC3\xB1\xC3\x84 caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97";
const std::string kTextCp437 = "M\x81ller \xE1\xA4\x8E caf\x82 \xC9\xCD\xBB";
const std::string kEuro = "\xE2\x82\xAC";
const std::string kCjk = "\xE6\x97\xA5";

class Utf8E2E : public ProgramInTempDir {};

TEST_F(Utf8E2E, NamesHelpAndPrintoutAreUtf8AndUnknownCharactersRingTheBell) {
  // A help file in UTF-8 with one line as a DOS editor would have written it.
  TempDir::write_file("GOMEMLET.HLP", "HELP " + kTextUtf8 + "\r\nOLD M\x81ller\r\n");
  {
    PtySession pty(GOMEMLET_BINARY, options());
    ASSERT_TRUE(pty.wait_for_text(21, "REMINDER FILENAME?: ", kWait)) << pty.screen().dump();
    // The euro sign and the CJK character have no code page 437 form: each
    // rings the bell and takes no place in the name.
    pty.send("Caf\xC3\xA9" + kEuro + kCjk);
    ASSERT_TRUE(pty.wait_until([&] { return pty.screen().bells() == 2; }, kWait)) << pty.screen().dump();
    EXPECT_TRUE(pty.wait_for_text(21, "REMINDER FILENAME?: Caf\x82", kWait));
    pty.send(kNameUtf8.substr(5) + "\r");
    ASSERT_TRUE(pty.wait_for_text(1, "THINGS TO DO", kWait)) << pty.screen().dump();

    pty.send(std::string(xterm::f1));
    ASSERT_TRUE(pty.wait_for_text(2, "HELP " + kTextCp437, kWait)) << pty.screen().dump();
    EXPECT_TRUE(pty.wait_for_text(3, "OLD M\x81ller", kWait)) << pty.screen().dump();
    pty.send("\r");
    ASSERT_TRUE(pty.wait_for_text(6, "ACTION:", kWait)) << pty.screen().dump();

    pty.send(ActionKeys::add({"", "", "", "^^^^^^", kTextUtf8}));
    ASSERT_TRUE(pty.wait_for_text(24, std::string(ack::added), kWait)) << pty.screen().dump();
    EXPECT_TRUE(pty.wait_for_text(13, kTextCp437, kWait)) << pty.screen().dump();

    // A printed listing of one day.
    pty.send("L010190\rP");
    ASSERT_TRUE(pty.wait_until([] { return TempDir::read_file("PRN").find("|_|") != std::string::npos; }, kWait));
    pty.send("E");
    const auto status = pty.wait_for_exit(kWait);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(pty.screen().bells(), 2);
  }
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), kNameUtf8 + "\r\n");
  EXPECT_TRUE(TempDir::exists(kNameUtf8));
  EXPECT_FALSE(TempDir::exists(kNameCp437));
  const std::string printed = TempDir::read_file("PRN");
  EXPECT_NE(printed.find("THINGS TO DO FOR MONDAY, JANUARY 1,1990\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("    (1)   |_|           " + kTextUtf8 + "\n"), std::string::npos) << printed;
  EXPECT_EQ(printed.find(kTextCp437), std::string::npos) << "no code page 437 bytes in the printout";

  // The next run offers the remembered name and finds the memlet.
  PtySession pty(GOMEMLET_BINARY, options());
  ASSERT_TRUE(pty.wait_for_text(21, "REMINDER FILENAME?: " + kNameCp437, kWait)) << pty.screen().dump();
  pty.send("\rF");
  ASSERT_TRUE(pty.wait_for_text(13, kTextCp437, kWait)) << pty.screen().dump();
  pty.send("E");
  const auto status = pty.wait_for_exit(kWait);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), kNameUtf8 + "\r\n");
}

}  // namespace
}  // namespace gm::test
