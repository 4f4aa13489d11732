// The real program on a pseudo-terminal gives the user's screen back: its
// screens are drawn on the terminal's alternate screen, entered with raw
// mode and left on every way out, and a stop (SIGTSTP) hands the terminal
// back until the program is continued.
#include <signal.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "support/fakes.h"
#include "support/pty_session.h"

namespace gm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 10s;
constexpr std::string_view kEnterAlternate = "\x1b[?1049h";
constexpr std::string_view kLeaveAlternate = "\x1b[?1049l";
// What the terminal showed before the program started.
constexpr std::string_view kUserScreen = "user@host:~$ gomemlet";

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class AlternateScreen : public ::testing::Test {
 protected:
  void start(bool job_control = false, bool stops_ignored = false) {
    PtySession::Options o;
    o.working_dir = dir_.path();
    o.job_control = job_control;
    o.stops_ignored = stops_ignored;
    pty_ = std::make_unique<PtySession>(GOMEMLET_BINARY, o);
    ASSERT_TRUE(pty_->started());
    pty().screen().feed(std::string(kUserScreen) + "\r\n");
    ASSERT_TRUE(pty().wait_for_text(21, "REMINDER FILENAME?: ", kWait)) << pty().screen().dump();
  }
  void open_main_screen() {
    pty().send("M.DAT\r");
    ASSERT_TRUE(pty().wait_for_text(6, "ACTION:", kWait)) << pty().screen().dump();
  }
  PtySession& pty() { return *pty_; }

  // Every byte of the program's screens lies between the two switches, and
  // the terminal shows the user's screen again, with its own settings.
  void expect_user_screen_back() {
    const std::string& out = pty().output();
    EXPECT_EQ(out.rfind(kEnterAlternate, 0), 0u) << "the alternate screen comes first";
    EXPECT_EQ(count(out, kEnterAlternate), 1u);
    EXPECT_EQ(count(out, kLeaveAlternate), 1u);
    EXPECT_GT(out.find(kLeaveAlternate), out.rfind("\x1b[2J")) << "left after the last screen";
    EXPECT_FALSE(pty().screen().alternate());
    EXPECT_EQ(pty().screen().row_text(1).substr(0, kUserScreen.size()), kUserScreen)
        << pty().screen().dump();
    EXPECT_TRUE(same_settings(pty().slave_termios(), pty().initial_termios()));
  }

  TempDir dir_;
  std::unique_ptr<PtySession> pty_;
};

struct WayOut {
  const char* name;
  bool on_main_screen;
  std::function<void(PtySession&)> leave;
  int signal = 0;  // the program dies of it; 0: exits with code 0
};

void PrintTo(const WayOut& c, std::ostream* os) { *os << c.name; }

class WaysOut : public AlternateScreen, public ::testing::WithParamInterface<WayOut> {};

TEST_P(WaysOut, GiveTheUsersScreenBack) {
  ASSERT_NO_FATAL_FAILURE(start());
  if (GetParam().on_main_screen) {
    ASSERT_NO_FATAL_FAILURE(open_main_screen());
  }
  EXPECT_TRUE(pty().screen().alternate());
  GetParam().leave(pty());
  const auto status = pty().wait_for_exit(kWait);
  ASSERT_TRUE(status) << "the program did not end\n" << pty().screen().dump();
  if (GetParam().signal == 0) {
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
  } else {
    EXPECT_TRUE(status->signaled);
    EXPECT_EQ(status->signal, GetParam().signal);
  }
  expect_user_screen_back();
}

std::function<void(PtySession&)> typing(std::string keys) {
  return [keys](PtySession& p) { p.send(keys); };
}
std::function<void(PtySession&)> signalling(int sig) {
  return [sig](PtySession& p) { p.kill(sig); };
}

INSTANTIATE_TEST_SUITE_P(
    All, WaysOut,
    ::testing::Values(
        WayOut{"E", true, typing("E")}, WayOut{"Esc", true, typing("\x1b")},
        WayOut{"RefusedFileName", false,
               [](PtySession& p) {
                 p.send("\r");  // a blank name: ERROR READING CONTROL RECORD
                 p.wait_for_text(1, "ERROR READING CONTROL RECORD", kWait);
                 p.send("x");
               }},
        WayOut{"Hangup", true, signalling(SIGHUP)},
        WayOut{"HangupAtThePrompt", false, signalling(SIGHUP)},
        WayOut{"Term", true, signalling(SIGTERM), SIGTERM},
        WayOut{"Int", false, signalling(SIGINT), SIGINT},
        WayOut{"Quit", true, signalling(SIGQUIT), SIGQUIT},
        WayOut{"Segv", true, signalling(SIGSEGV), SIGSEGV},
        WayOut{"Abrt", false, signalling(SIGABRT), SIGABRT},
        WayOut{"Bus", true, signalling(SIGBUS), SIGBUS}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlternateScreen, AStopGivesTheTerminalBackAndContinuingTakesItAgain) {
  ASSERT_NO_FATAL_FAILURE(start(true));
  ASSERT_NO_FATAL_FAILURE(open_main_screen());
  pty().send("F");  // some state on the screen: the forward page's message
  ASSERT_TRUE(pty().wait_for_key_wait(kWait)) << pty().screen().dump();
  const std::string shown = pty().screen().dump();
  const int row = pty().screen().cursor_row(), column = pty().screen().cursor_column();

  pty().kill(SIGTSTP);
  ASSERT_TRUE(pty().wait_until([&] { return pty().stopped(); }, kWait)) << "not stopped";
  pty().pump(100ms);
  EXPECT_TRUE(same_settings(pty().slave_termios(), pty().initial_termios()))
      << "a stopped program leaves the terminal as the user had it";
  EXPECT_FALSE(pty().screen().alternate());
  EXPECT_EQ(pty().screen().row_text(1).substr(0, kUserScreen.size()), kUserScreen);

  const std::size_t before = pty().output().size();
  pty().kill(SIGCONT);
  ASSERT_TRUE(pty().wait_until([&] { return pty().raw_mode() && pty().screen().alternate(); }, kWait));
  // The screen is drawn again as it was, the cursor where it was.
  ASSERT_TRUE(pty().wait_until([&] { return pty().screen().dump() == shown; }, kWait))
      << pty().screen().dump();
  EXPECT_EQ(pty().screen().cursor_row(), row);
  EXPECT_EQ(pty().screen().cursor_column(), column);
  EXPECT_TRUE(pty().screen().unexpected().empty());
  EXPECT_GT(pty().output().size(), before);

  // Keys are read raw again: one letter acts at once.
  pty().send("E");
  const auto status = pty().wait_for_exit(kWait);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  EXPECT_FALSE(pty().screen().alternate());
  EXPECT_TRUE(same_settings(pty().slave_termios(), pty().initial_termios()));
}

// Ctrl-Z stops the program as the terminal's suspend key does in every
// full-screen program: the terminal as the user had it, and on fg the
// screen drawn again.
TEST_F(AlternateScreen, CtrlZStopsAJobAndContinuingDrawsTheScreenAgain) {
  ASSERT_NO_FATAL_FAILURE(start(true));
  ASSERT_NO_FATAL_FAILURE(open_main_screen());
  pty().send("F");
  ASSERT_TRUE(pty().wait_for_key_wait(kWait)) << pty().screen().dump();
  const std::string shown = pty().screen().dump();

  pty().send("\x1a");
  ASSERT_TRUE(pty().wait_until([&] { return pty().stopped(); }, kWait)) << "not stopped";
  pty().pump(100ms);
  EXPECT_TRUE(same_settings(pty().slave_termios(), pty().initial_termios()));
  EXPECT_FALSE(pty().screen().alternate());

  pty().kill(SIGCONT);
  ASSERT_TRUE(pty().wait_until([&] { return pty().raw_mode() && pty().screen().alternate(); }, kWait));
  ASSERT_TRUE(pty().wait_until([&] { return pty().screen().dump() == shown; }, kWait)) << pty().screen().dump();
  // The Ctrl-Z was the stop, not a key: the next letter acts at once.
  pty().send("E");
  const auto status = pty().wait_for_exit(kWait);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
}

// Outside a job (here the program leads a session of its own, an orphaned
// process group) nothing could continue a stopped program: Ctrl-Z is then
// only a key, as is any other control code.
TEST_F(AlternateScreen, CtrlZIsOnlyAKey) {
  ASSERT_NO_FATAL_FAILURE(start(false));
  ASSERT_NO_FATAL_FAILURE(open_main_screen());
  pty().send("\x1a");
  // Read and answered: the program waits for the next key, not stopped.
  ASSERT_TRUE(pty().wait_for_key_wait(kWait)) << pty().screen().dump();
  EXPECT_FALSE(pty().stopped());
  EXPECT_TRUE(pty().raw_mode());
  // Not even tried: the terminal was never given back meanwhile.
  EXPECT_EQ(count(pty().output(), kLeaveAlternate), 0u);
  pty().send("E");
  const auto status = pty().wait_for_exit(kWait);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited);
}

// A shell without job control starts the program with SIGTSTP ignored:
// Ctrl-Z stays a key.
TEST_F(AlternateScreen, CtrlZIsOnlyAKeyWhenStopsWereIgnoredAtStart) {
  ASSERT_NO_FATAL_FAILURE(start(true, true));
  ASSERT_NO_FATAL_FAILURE(open_main_screen());
  pty().send("\x1a");
  ASSERT_TRUE(pty().wait_for_key_wait(kWait)) << pty().screen().dump();
  EXPECT_FALSE(pty().stopped());
  EXPECT_TRUE(pty().raw_mode());
  EXPECT_TRUE(pty().screen().alternate());
  pty().send("E");
  const auto status = pty().wait_for_exit(kWait);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited);
}

}  // namespace
}  // namespace gm::test
