// The real program on a pseudo-terminal: raw mode while it runs, and the
// terminal's settings exactly as they were however it ends.
#include <signal.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/fakes.h"
#include "support/pty_session.h"

namespace gm::test {
namespace {

using namespace std::chrono_literals;

// Compares the terminal's settings at three moments: as recorded at the start, while the program
// waits for keys, and after the run. The fixture's constructor creates the session and SetUp waits
// for the first prompt, so a test body begins with raw mode already checked. Tests then type keys,
// send a signal or hang up, and call ended() before judging anything, because the settings are put
// back only as the run ends.
constexpr auto kWait = 10s;

// Goes field by field because a memcmp of the whole struct would also compare padding. Speeds are
// read through their accessors, as POSIX leaves open where termios stores them.
bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

class RawModeTest : public ::testing::Test {
 protected:
  RawModeTest() : session_(GOMEMLET_BINARY, PtySession::Options{dir_.path()}) {}

  // Waits for the file name prompt of the welcome screen.
  void SetUp() override {
    ASSERT_TRUE(session_.started());
    // If ECHO were already off here, a program that never restored anything could still pass
    // expect_restored().
    ASSERT_NE(session_.initial_termios().c_lflag & ECHO, 0u) << "the terminal should start cooked";
    ASSERT_TRUE(session_.wait_for_text(21, "REMINDER FILENAME?: ", kWait)) << session_.screen().dump();
    expect_raw();
  }

  // With ISIG off Ctrl-C arrives as byte 3 instead of raising SIGINT, and with ICRNL off Enter
  // arrives as CR, not LF.
  void expect_raw() {
    const termios t = session_.slave_termios();
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG), 0u) << "not in raw mode";
    EXPECT_EQ(t.c_iflag & (IXON | ICRNL), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
  }

  // Types a file name at the prompt and waits for the main screen.
  void open_main_screen() {
    session_.send("MEMLETS.DAT\r");
    ASSERT_TRUE(session_.wait_for_text(6, "ACTION:", kWait)) << session_.screen().dump();
  }

  // ASSERT macros need a void function, so a timeout is recorded with EXPECT and a default
  // ExitStatus lets the caller carry on.
  ExitStatus ended() {
    const auto status = session_.wait_for_exit(kWait);
    EXPECT_TRUE(status.has_value()) << "the program did not end\n" << session_.screen().dump();
    return status.value_or(ExitStatus{});
  }

  void expect_restored() {
    EXPECT_TRUE(same_settings(session_.slave_termios(), session_.initial_termios()))
        << "the terminal's settings were not put back";
  }

  // Must stay ahead of session_: members are built in declaration order, and the constructor
  // passes dir_.path() to the session.
  TempDir dir_;
  PtySession session_;
};

class EndKeyTest : public RawModeTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EndKeyTest, EndingOnTheMainScreenClearsItAndRestoresTheTerminal) {
  // With signal keys off, Ctrl-C and Ctrl-Z are plain keys the prompt ignores.
  session_.send("\x03\x1a");
  ASSERT_NO_FATAL_FAILURE(open_main_screen());
  EXPECT_TRUE(session_.running());
  expect_raw();
  session_.send(GetParam());
  const ExitStatus s = ended();
  EXPECT_TRUE(s.exited);
  EXPECT_EQ(s.code, 0);
  expect_restored();
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(session_.screen().row_text(row), std::string(80, ' ')) << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, EndKeyTest, ::testing::Values("E", "\x1b"),
                         [](const auto& info) {
                           // Test names may not contain an escape byte, so it is spelled out.
                           return std::string(info.param[0] == 'E' ? "E" : "Esc");
                         });

class EndingSignalTest : public RawModeTest, public ::testing::WithParamInterface<int> {};

TEST_P(EndingSignalTest, RestoresTheTerminalAndDiesOfTheSignal) {
  session_.kill(GetParam());
  const ExitStatus s = ended();
  // The parent must see a death by signal; an ordinary exit with some code would fail here.
  EXPECT_TRUE(s.signaled);
  EXPECT_EQ(s.signal, GetParam());
  expect_restored();
}

TEST_P(EndingSignalTest, OnTheMainScreenToo) {
  ASSERT_NO_FATAL_FAILURE(open_main_screen());
  session_.kill(GetParam());
  const ExitStatus s = ended();
  EXPECT_TRUE(s.signaled);
  EXPECT_EQ(s.signal, GetParam());
  expect_restored();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGQUIT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST_F(RawModeTest, HangupSignalEndsTheRunNormally) {
  ASSERT_NO_FATAL_FAILURE(open_main_screen());
  session_.kill(SIGHUP);
  const ExitStatus s = ended();
  EXPECT_TRUE(s.exited);
  EXPECT_EQ(s.code, 0);
  expect_restored();
}

TEST_F(RawModeTest, ClosedTerminalEndsTheRunNormally) {
  ASSERT_NO_FATAL_FAILURE(open_main_screen());
  // No expect_restored() follows, since a hung-up terminal has no settings to compare.
  session_.hang_up();
  const ExitStatus s = ended();
  EXPECT_TRUE(s.exited);
  EXPECT_EQ(s.code, 0);
}

}  // namespace
}  // namespace gm::test
