// The real program on a pseudo-terminal with keys typed ahead, all arriving
// in one read: Esc followed by any key is Esc and then that key.
#include <gtest/gtest.h>

#include <string>

#include "support/fakes.h"
#include "support/pty_session.h"

namespace gm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 10s;

TEST(TypedAhead, EscThenPOrBracketInOneBurstAreEscAndThatKey) {
  TempDir dir;
  PtySession::Options o;
  o.working_dir = dir.path();
  PtySession pty(GOMEMLET_BINARY, o);
  ASSERT_TRUE(pty.wait_for_text(21, "REMINDER FILENAME?: ", kWait));
  pty.send("M.DAT\r");
  ASSERT_TRUE(pty.wait_for_text(6, "ACTION:", kWait)) << pty.screen().dump();

  // I, then Esc leaves the number entry and P starts the purge: one burst.
  pty.send("I\x1bP");
  ASSERT_TRUE(pty.wait_for_text("PURGE MEMLET FILE OF OLD DATES", kWait)) << pty.screen().dump();
  // Esc leaves the purge date, ] is no action letter, Enter takes the
  // message away, I and Esc again, and E ends the run: one burst.
  const std::size_t mark = pty.output().size();
  pty.send("\x1b]\rI\x1b" "E");
  const auto status = pty.wait_for_exit(kWait);
  ASSERT_TRUE(status) << pty.screen().dump();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  EXPECT_NE(pty.output().find("MUST BE A,B,C,D,E,F,I,L OR P-HIT ENTER TO CONTINUE", mark),
            std::string::npos);
  EXPECT_EQ(pty.output().find("BEG YOUR PARDON", mark), std::string::npos);
}

}  // namespace
}  // namespace gm::test
