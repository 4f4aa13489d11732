/*
 * Runs TerminalGuard on pseudo-terminals to check that raw mode is entered in full and that the
 * settings found at the start come back on the ways out tried here. The first tests work in this
 * process, with the guard on the slave side, and look at the terminal settings or at the bytes
 * that reach the master. Endings that would take the test process with them, such as a fatal
 * signal or an uncaught exception, happen in a child: key_echo_program runs on a PtySession, and
 * KeyEchoChild waits for it to end and compares the settings with those from before.
 */
#include "platform/terminal_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/tty_console.h"
#include "support/pty_session.h"

namespace gm {
namespace {

using namespace std::chrono_literals;
using test::ExitStatus;
using test::PtySession;

// Compares field by field, because a memcmp of the whole struct would also compare padding. The
// speeds go through their accessors, as where they are stored depends on the system.
bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// A pseudo-terminal pair opened in this process.
struct Pty {
  Pty() {
    // O_NOCTTY keeps the pair from becoming the controlling terminal of the test process. The
    // slave can be opened only after grantpt and unlockpt.
    master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
  }
  ~Pty() {
    ::close(slave);
    ::close(master);
  }
  termios settings() const {
    termios t{};
    tcgetattr(slave, &t);
    return t;
  }
  int master = -1;
  int slave = -1;
};

TEST(TerminalGuardTest, RawModeTurnsOffEchoLineEditingSignalsAndTranslation) {
  // Declared before the guard and so destroyed after it: the slave is still open when the guard's
  // destructor runs.
  Pty pty;
  TerminalGuard guard(pty.slave);
  ASSERT_TRUE(guard.is_terminal());
  guard.enter_raw();
  EXPECT_TRUE(guard.raw());
  const termios t = pty.settings();
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_iflag & (IXON | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
  // One byte and no timer: a read waits for the first byte and returns as soon as there is one.
  EXPECT_EQ(t.c_cc[VMIN], 1);
  EXPECT_EQ(t.c_cc[VTIME], 0);
}

TEST(TerminalGuardTest, RestoresExactlyTheSettingsFoundAtStart) {
  Pty pty;
  // Unusual settings, so that a restore to some default would show.
  termios odd = pty.settings();
  odd.c_iflag |= IXOFF | INLCR;
  odd.c_oflag |= OCRNL;
  odd.c_cc[VINTR] = 7;
  odd.c_cc[VMIN] = 4;
  odd.c_cc[VTIME] = 9;
  ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &odd), 0);
  const termios before = pty.settings();
  {
    TerminalGuard guard(pty.slave);
    guard.enter_raw();
    // If raw mode changed nothing, the comparison after restore() would hold whatever restore()
    // did.
    ASSERT_FALSE(same_settings(pty.settings(), before));
    guard.restore();
    EXPECT_TRUE(same_settings(pty.settings(), before));
    EXPECT_FALSE(guard.raw());
    // Gives the destructor something to undo. Otherwise the check after the block would pass on
    // the earlier restore() alone.
    guard.enter_raw();
  }  // the guard goes while raw mode is on
  EXPECT_TRUE(same_settings(pty.settings(), before));
}

// What the terminal received on the slave side so far.
std::string written(const Pty& pty) {
  std::string out;
  // Each call drains the master, so the next one returns just what was written in between. The
  // slave stays open and a read would block, so 50 ms of silence counts as the end.
  for (;;) {
    pollfd p{pty.master, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) return out;
    char buffer[256];
    const ssize_t n = ::read(pty.master, buffer, sizeof buffer);
    if (n <= 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

TEST(TerminalGuardTest, RawModeComesWithTheAlternateScreenLeftOnceOnEveryRestore) {
  Pty pty;
  {
    // The second descriptor is the screen that gets the alternate screen sequences; the first is
    // the terminal whose settings change.
    TerminalGuard guard(pty.slave, pty.slave);
    guard.enter_raw();
    EXPECT_EQ(written(pty), "\x1b[?1049h");
    guard.restore();
    guard.restore();
    EXPECT_EQ(written(pty), "\x1b[?1049l") << "left once, not once per restore";
    guard.enter_raw();
    EXPECT_EQ(written(pty), "\x1b[?1049h");
  }  // the guard goes while raw mode is on
  EXPECT_EQ(written(pty), "\x1b[?1049l");
}

TEST(TerminalGuardTest, NoAlternateScreenWithoutAScreenThatIsATerminal) {
  Pty pty;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    // The settings belong to a terminal but the screen is a pipe: raw mode must still go on, only
    // without the sequences.
    TerminalGuard guard(pty.slave, fds[1]);
    guard.enter_raw();
    EXPECT_TRUE(guard.raw());
    guard.restore();
  }
  {
    TerminalGuard guard(pty.slave);
    guard.enter_raw();
    guard.restore();
  }
  EXPECT_EQ(written(pty), "");
  pollfd p{fds[0], POLLIN, 0};
  // A timeout of zero is enough, as bytes written to a pipe can be read at once.
  EXPECT_EQ(::poll(&p, 1, 0), 0) << "nothing written to the pipe";
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(TerminalGuardTest, NotATerminalLeavesEverythingAlone) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    TerminalGuard guard(fds[0]);
    EXPECT_FALSE(guard.is_terminal());
    guard.enter_raw();
    EXPECT_FALSE(guard.raw());
  }
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(TerminalGuardTest, GivesTheSignalsTheirHandlersBack) {
  struct sigaction before {};
  // A null new action changes nothing and only reads the present one.
  sigaction(SIGTERM, nullptr, &before);
  {
    Pty pty;
    TerminalGuard guard(pty.slave);
    struct sigaction during {};
    sigaction(SIGTERM, nullptr, &during);
    EXPECT_NE(during.sa_handler, before.sa_handler);
  }
  struct sigaction after {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// A small program run on a real terminal in a child process: raw mode on,
// then every key is echoed as "K<code>;" until the input ends. Keys can ask
// it to end in the ways a program can end.
int key_echo_program() {
  TerminalGuard guard(STDIN_FILENO);
  TtyConsole console(STDIN_FILENO, STDOUT_FILENO, &guard);
  console.set_raw(true);
  // Written after raw mode is on, so the parent can wait for it before sending keys. A Ctrl-C sent
  // earlier would still be a signal.
  console.write("READY;");
  for (;;) {
    const Key k = console.read_key();
    // A hangup comes out of read_key() as the end of input too, so it takes this ordinary way out,
    // with END; written and exit code 0.
    if (k.kind == Key::Kind::end_of_input) break;
    console.write("K" + std::to_string(k.code) + ";");
    if (k == Key::character('x')) {
      // Output is held until a key read or a flush, and no further read follows on this path.
      console.flush();
      std::exit(7);  // the guard's destructor does not run
    }
    if (k == Key::character('t')) {
      console.flush();
      throw std::runtime_error("uncaught");
    }
  }
  console.write("END;");
  console.set_raw(false);
  return 0;
}

class KeyEchoChild : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.started());
    // With echo already off at the start, finding the initial settings again would prove little
    // about the restore.
    ASSERT_NE(session_.initial_termios().c_lflag & ECHO, 0u) << "the terminal should start cooked";
    ASSERT_TRUE(session_.wait_for_output("READY;", 5s)) << session_.output();
    ASSERT_TRUE(session_.raw_mode());
  }
  // ASSERT macros cannot be used in a function that returns a value, so a child that hangs is
  // reported by EXPECT and the caller goes on with a default ExitStatus.
  ExitStatus ended() {
    const auto status = session_.wait_for_exit(5s);
    EXPECT_TRUE(status.has_value()) << "the child did not end";
    return status.value_or(ExitStatus{});
  }
  void expect_restored() {
    EXPECT_TRUE(same_settings(session_.slave_termios(), session_.initial_termios()));
  }

  // GoogleTest builds a new fixture for each test, so each one gets its own child and terminal.
  PtySession session_{key_echo_program, PtySession::Options{}};
};

TEST_F(KeyEchoChild, KeysArriveDecodedAndCtrlCIsOnlyAKey) {
  session_.send("a\x03\x1a\x1c\x1b[A\r\x7f");
  EXPECT_TRUE(session_.wait_for_output("K97;K3;K26;K28;K72;K13;K8;", 5s)) << session_.output();
  EXPECT_TRUE(session_.running());
  // Sent by itself after the other keys have been answered, so no following byte can turn it into
  // a sequence.
  session_.send("\x1b");
  EXPECT_TRUE(session_.wait_for_output("K27;", 5s)) << session_.output();
}

TEST_F(KeyEchoChild, HangupEndsTheInputAndTheProgramRestoresAndExits) {
  session_.kill(SIGHUP);
  const ExitStatus s = ended();
  EXPECT_TRUE(s.exited);
  EXPECT_EQ(s.code, 0);
  EXPECT_NE(session_.output().find("END;"), std::string::npos);
  expect_restored();
}

TEST_F(KeyEchoChild, ExitRestoresThroughTheExitHook) {
  session_.send("x");
  const ExitStatus s = ended();
  EXPECT_TRUE(s.exited);
  EXPECT_EQ(s.code, 7);
  expect_restored();
}

TEST_F(KeyEchoChild, UncaughtExceptionRestoresThenAborts) {
  session_.send("t");
  const ExitStatus s = ended();
  EXPECT_TRUE(s.signaled);
  EXPECT_EQ(s.signal, SIGABRT);
  expect_restored();
}

class KeyEchoChildSignal : public KeyEchoChild, public ::testing::WithParamInterface<int> {};

// The child has to die of the very signal it was sent. Restoring and then calling exit() would
// hide the cause from the parent and fail here.
TEST_P(KeyEchoChildSignal, RestoresThenDiesOfTheSignal) {
  session_.kill(GetParam());
  const ExitStatus s = ended();
  EXPECT_TRUE(s.signaled);
  EXPECT_EQ(s.signal, GetParam());
  expect_restored();
}

// sigabbrev_np gives names such as TERM, which fit the letters, digits and underscores allowed in
// a test name.
INSTANTIATE_TEST_SUITE_P(Signals, KeyEchoChildSignal,
                         ::testing::Values(SIGTERM, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS,
                                           SIGFPE, SIGILL),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace gm
