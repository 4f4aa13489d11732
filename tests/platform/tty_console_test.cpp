/*
 * Runs TtyConsole on pipes in place of a terminal and checks both directions: input bytes become
 * keys, and output is held until a key read, a flush or set_raw sends it. Input is put in the pipe
 * before the read that needs it, since reading an empty pipe with an open writer waits; closing
 * the write end makes the end of input. Where a hangup or a broken pipe is tested, a TerminalGuard
 * is built first and handed to the console.
 */
#include "platform/tty_console.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/terminal_guard.h"

namespace gm {
namespace {

using namespace std::chrono_literals;

// A pipe whose ends close with the test.
struct Pipe {
  Pipe() { EXPECT_EQ(pipe(fd), 0); }
  ~Pipe() {
    close_read();
    close_write();
  }
  // The -1 lets a test close an end early and the destructor run later without closing the same
  // number twice, which could hit a descriptor opened since.
  void close_read() {
    if (fd[0] >= 0) ::close(fd[0]);
    fd[0] = -1;
  }
  void close_write() {
    if (fd[1] >= 0) ::close(fd[1]);
    fd[1] = -1;
  }
  void put(std::string_view bytes) const {
    // Nothing reads while this writes, so the bytes must fit in the pipe or the call would block.
    ASSERT_EQ(::write(fd[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What can be read now without waiting.
  std::string available() const {
    const int flags = fcntl(fd[0], F_GETFL);
    // With the write end open, a blocking read would wait once the pipe is empty. The old flags
    // are put back afterwards.
    fcntl(fd[0], F_SETFL, flags | O_NONBLOCK);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    fcntl(fd[0], F_SETFL, flags);
    return out;
  }
  int fd[2] = {-1, -1};
};

std::vector<Key> read_keys(TtyConsole& console, int count) {
  std::vector<Key> keys;
  for (int i = 0; i < count; ++i) keys.push_back(console.read_key());
  return keys;
}

TEST(TtyConsoleTest, KeysFromAPipeThenEndOfInputForGood) {
  Pipe in, out;
  in.put("ab\x1b[A\r\n\xC3\xA9");
  in.close_write();
  TtyConsole console(in.fd[0], out.fd[1]);
  // The pair \r\n gives one key, 13, and the two UTF-8 bytes C3 A9 give the single key 0x82, which
  // is é in code page 437. Reads past the end keep returning the end.
  const std::vector<Key> expected = {Key::character('a'), Key::character('b'),
                                     Key::extended(scan::up),  Key::character(13),
                                     Key::character(0x82),     Key::end(),
                                     Key::end(),               Key::end()};
  EXPECT_EQ(read_keys(console, 8), expected);
}

TEST(TtyConsoleTest, EscAtTheVeryEndOfPipedInputIsEsc) {
  Pipe in, out;
  // With the writer closed nothing can complete a sequence, so the ESC is a key of its own and the
  // end comes after it.
  in.put("x\x1b");
  in.close_write();
  TtyConsole console(in.fd[0], out.fd[1]);
  const std::vector<Key> expected = {Key::character('x'), Key::character(27), Key::end()};
  EXPECT_EQ(read_keys(console, 3), expected);
}

TEST(TtyConsoleTest, LoneEscIsDecidedByTheEscapeTime) {
  Pipe in, out;
  in.put("\x1b");  // the writer stays open: only the timeout can decide
  TtyConsole console(in.fd[0], out.fd[1], nullptr, 20ms);
  EXPECT_EQ(console.read_key(), Key::character(27));
  // Arrives after the ESC was decided, so it must be a key by itself and not the rest of a
  // sequence.
  in.put("q");
  EXPECT_EQ(console.read_key(), Key::character('q'));
}

TEST(TtyConsoleTest, EmptyInputEndsAtOnce) {
  const int null_fd = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(null_fd, 0);
  Pipe out;
  TtyConsole console(null_fd, out.fd[1]);
  EXPECT_EQ(console.read_key(), Key::end());
  ::close(null_fd);
}

TEST(TtyConsoleTest, OutputIsHeldUntilTheNextKeyRead) {
  Pipe in, out;
  in.put("k");
  TtyConsole console(in.fd[0], out.fd[1]);
  console.write("\x1b[2J\r\n");
  console.write("\x1b[5;10Hhello");
  EXPECT_EQ(out.available(), "");
  // Both held writes go out during this read, in the order they were made.
  EXPECT_EQ(console.read_key(), Key::character('k'));
  EXPECT_EQ(out.available(), "\x1b[2J\r\n\x1b[5;10Hhello");
}

TEST(TtyConsoleTest, SetRawFlushesWhatCameBefore) {
  Pipe in, out;
  TtyConsole console(in.fd[0], out.fd[1]);
  console.write("bye");
  console.set_raw(false);
  EXPECT_EQ(out.available(), "bye");
}

void on_alarm(int) {}

// A slow reader on a small non-blocking pipe makes the writes come back
// short and with EAGAIN, and a timer interrupts them with a signal.
TEST(TtyConsoleTest, LargeOutputSurvivesShortWritesAndSignals) {
  Pipe in, out;
  fcntl(out.fd[1], F_SETPIPE_SZ, 4096);
  fcntl(out.fd[1], F_SETFL, O_NONBLOCK);

  std::string sent;
  for (int i = 0; sent.size() < 300000; ++i) sent += "line " + std::to_string(i) + "\r\n";

  struct sigaction sa {}, old {};
  sa.sa_handler = on_alarm;  // no SA_RESTART: calls really see EINTR
  sigemptyset(&sa.sa_mask);
  sigaction(SIGALRM, &sa, &old);
  sigset_t alarm_only, previous;
  sigemptyset(&alarm_only);
  sigaddset(&alarm_only, SIGALRM);
  // A new thread inherits the signal mask of its creator. SIGALRM is blocked while the reader is
  // started and unblocked here afterwards, so the ticks interrupt the writing thread.
  pthread_sigmask(SIG_BLOCK, &alarm_only, &previous);  // the reader never takes it
  std::string received;
  std::thread reader([&] {
    char buffer[1000];
    ssize_t n;
    while ((n = ::read(out.fd[0], buffer, sizeof buffer)) > 0) {
      received.append(buffer, static_cast<std::size_t>(n));
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  // The first tick comes after 500 microseconds and the others at the same interval.
  itimerval tick{{0, 500}, {0, 500}};
  setitimer(ITIMER_REAL, &tick, nullptr);

  {
    TtyConsole console(in.fd[0], out.fd[1]);
    // substr cuts the last piece short at the end of the text.
    for (std::size_t i = 0; i < sent.size(); i += 777) console.write(std::string_view(sent).substr(i, 777));
    console.flush();
  }

  // The timer stops before the old handler comes back, since a tick under the default action would
  // end the process.
  itimerval stop{};
  setitimer(ITIMER_REAL, &stop, nullptr);
  sigaction(SIGALRM, &old, nullptr);
  // Gives the reader its end of file; without it join() would wait forever.
  out.close_write();
  reader.join();
  EXPECT_EQ(received.size(), sent.size());
  // EXPECT_TRUE rather than EXPECT_EQ, so that a failure does not print both 300,000-byte strings.
  EXPECT_TRUE(received == sent);
}

TEST(TtyConsoleTest, WritingToAGoneTerminalFailsQuietly) {
  Pipe in, out;
  in.put("z");
  TerminalGuard guard(in.fd[0]);  // ignores SIGPIPE
  TtyConsole console(in.fd[0], out.fd[1], &guard);
  // From here each write to the pipe fails with EPIPE. The test passes by getting to its end: no
  // SIGPIPE kills it, no endless retry hangs it, and the key already waiting can still be read.
  out.close_read();
  console.write("nobody reads this");
  EXPECT_EQ(console.read_key(), Key::character('z'));
  console.write(std::string(200000, 'x'));
  console.flush();
}

TEST(TtyConsoleTest, HangupEndsTheInputEvenWithKeysWaiting) {
  Pipe in, out;
  TerminalGuard guard(in.fd[0]);
  TtyConsole console(in.fd[0], out.fd[1], &guard);
  in.put("a");
  EXPECT_EQ(console.read_key(), Key::character('a'));
  in.put("bcd");
  // raise() returns after the handler has run, so the next read finds the hangup already noted.
  // The waiting b, c and d must not come out.
  raise(SIGHUP);
  EXPECT_EQ(console.read_key(), Key::end());
  EXPECT_EQ(console.read_key(), Key::end());
}

}  // namespace
}  // namespace gm
