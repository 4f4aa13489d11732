#pragma once
// Owns the terminal's settings as found at start and puts them back however
// the process ends: when the guard is destroyed, at exit(), on an uncaught
// exception, on SIGTERM, SIGINT and SIGQUIT, and on a fatal fault (which is
// then raised again with its default action). After SIGHUP the hangup fd
// becomes readable, so the console can report the end of input.
#include <termios.h>

#include "platform/terminal_signals.h"

namespace gm {

class TerminalGuard {
 public:
  // Saves the settings of tty_fd when it is a terminal and installs the
  // restoring hooks. Only one guard is meant to live at a time.
  explicit TerminalGuard(int tty_fd);
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  bool is_terminal() const { return saved_.saved; }
  // No echo, no line editing, no signal keys, no flow control, no input or
  // output translation; one byte at a time. Nothing when not a terminal.
  void enter_raw();
  // Exactly the settings found at start.
  void restore();
  bool raw() const { return raw_; }
  // Readable once the terminal has hung up; -1 if no pipe could be made.
  int hangup_fd() const { return hangup_pipe_[0]; }

 private:
  SavedTerminal saved_;
  int hangup_pipe_[2] = {-1, -1};
  bool raw_ = false;
  TerminalHooks hooks_;
};

}  // namespace gm
