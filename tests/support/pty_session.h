#pragma once
// Runs a program (or a function, in a forked child) on a fresh
// pseudo-terminal of 80 x 25, the way a user's terminal would: keys go in as
// bytes, the output goes into a ScreenModel. The test keeps the terminal's
// slave side open, so it can look at its settings (raw mode or not) while the
// program runs and after it has ended.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_clock.h"
#include "support/screen_model.h"

namespace gm::test {

struct ExitStatus {
  bool exited = false;  // ended by exit or return from main
  int code = -1;
  bool signaled = false;  // ended by a signal
  int signal = 0;
};

class PtySession {
 public:
  using Millis = std::chrono::milliseconds;

  struct Options {
    std::string working_dir = ".";
    std::string term = "xterm";
    int rows = 25;
    int columns = 80;
    // Runs the program as a job of a shell: in a process group of its own,
    // in the foreground, under a session leader that waits for it. Only so
    // does SIGTSTP stop it (the kernel never stops an orphaned group).
    bool job_control = false;
    // The program's clock starts at this date ("YYYY-MM-DD HH:MM:SS"), or
    // is the real one when empty (support/program_clock.h).
    std::string date = std::string(default_program_date);
    // The program starts with SIGTSTP ignored, as a shell without job
    // control starts it.
    bool stops_ignored = false;
  };

  // Runs binary in options.working_dir with TERM set.
  explicit PtySession(const std::string& binary, Options options);
  explicit PtySession(const std::string& binary) : PtySession(binary, Options{}) {}
  // Runs child_main in a forked child whose stdin, stdout and stderr are the
  // terminal; its return value is the exit code. An exception that escapes
  // it ends the child through std::terminate.
  PtySession(std::function<int()> child_main, Options options);
  ~PtySession();  // kills the child if it still runs
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool started() const { return pid_ > 0 && program_ > 0; }
  // The child; under job control the session leader above the program.
  pid_t pid() const { return pid_; }
  // The program itself, which kill() signals.
  pid_t program_pid() const { return program_; }
  // The program is stopped (job control).
  bool stopped() const;
  // A new window size: the program gets SIGWINCH.
  void resize(int rows, int columns);

  void send(std::string_view bytes);
  // Like send, but gives up when the child has not taken the bytes within
  // timeout (it hangs) or has ended; returns how many bytes went in.
  std::size_t send_within(std::string_view bytes, Millis timeout);
  // Reads the output that arrives within timeout.
  void pump(Millis timeout);
  // Waits, reading output, until done() holds; false on timeout.
  bool wait_until(const std::function<bool()>& done, Millis timeout);
  // Text in code page 437, anywhere on the screen or on one row (from 1).
  bool wait_for_text(std::string_view text, Millis timeout);
  bool wait_for_text(int row, std::string_view text, Millis timeout);
  // Bytes anywhere in the output received so far.
  bool wait_for_output(std::string_view bytes, Millis timeout);
  // Waits for the child to end, reading its output meanwhile.
  std::optional<ExitStatus> wait_for_exit(Millis timeout);
  bool running();
  // The child sits waiting for a key: it has read every byte sent and
  // sleeps in a read, poll or select without a time limit (Linux only,
  // from /proc/<pid>/syscall).
  bool waiting_for_key();
  // Waits, reading output, until the child waits for a key and its output
  // has stayed quiet for `quiet` since: the screen then shows a state the
  // program stays in until it gets a key. False on timeout, or when the
  // child has ended.
  bool wait_for_key_wait(Millis timeout, Millis quiet = Millis(20));

  void kill(int signal);
  // Closes the master side: the terminal hangs up on the child.
  void hang_up();

  // The terminal's settings as the child sees them.
  termios slave_termios() const;
  // The settings the terminal had before the child started.
  const termios& initial_termios() const { return initial_; }
  // Echo, line editing and signal keys all off.
  bool raw_mode() const;

  ScreenModel& screen() { return screen_; }
  const std::string& output() const { return output_; }

 private:
  bool open_terminal(const Options& options);
  void start(const std::function<void()>& run_in_child, const Options& options);
  void reap(bool block);

  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
  pid_t pid_ = -1;
  pid_t program_ = -1;
  termios initial_{};
  std::optional<ExitStatus> status_;
  ScreenModel screen_;
  std::string output_;
};

}  // namespace gm::test
