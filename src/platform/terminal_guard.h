#pragma once
// Owns the terminal's settings as found at start and puts them back however
// the process ends: when the guard is destroyed, at exit(), on an uncaught
// exception, on SIGTERM, SIGINT and SIGQUIT, and on a fatal fault (which is
// then raised again with its default action). Raw mode comes with the
// terminal's alternate screen, so the user's own screen is back afterwards.
// SIGTSTP gives the terminal back before the process stops, SIGCONT takes
// it again. After SIGHUP, a window size change or a resumption, the event
// fd becomes readable and take_events() tells which.
#include <termios.h>

#include "platform/terminal_signals.h"

namespace gm {

struct TerminalEvents {
  bool hangup = false;
  bool resized = false;
  bool resumed = false;  // the terminal was taken again after a stop
};

class TerminalGuard {
 public:
  // Saves the settings of tty_fd when it is a terminal and installs the
  // restoring hooks. screen_fd, when it is a terminal too, gets the switches
  // to and from the alternate screen. Only one guard is meant to live at a
  // time.
  explicit TerminalGuard(int tty_fd, int screen_fd = -1);
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  bool is_terminal() const { return saved_.saved; }
  // No echo, no line editing, no signal keys, no flow control, no input or
  // output translation; one byte at a time; the alternate screen. Nothing
  // when not a terminal.
  void enter_raw();
  // The user's screen and exactly the settings found at start.
  void restore();
  bool raw() const { return raw_; }
  // Readable once an event is waiting; -1 if no pipe could be made.
  int event_fd() const { return event_pipe_[0]; }
  // The events since the last call. A hangup, once seen, is reported from
  // then on.
  TerminalEvents take_events();

  // The terminal's suspend key as its settings at start have it (Ctrl-Z
  // unless changed), or -1 when it had none: raw mode reads it as a key.
  int suspend_key() const;
  // Stops the program as the suspend key would have, by raising SIGTSTP
  // on itself: the terminal is given back, and taken again when it is
  // continued. False, and nothing done, where nothing could continue it:
  // SIGTSTP was ignored when the program started, or its process group is
  // orphaned.
  bool suspend();

 private:
  SavedTerminal saved_;
  int event_pipe_[2] = {-1, -1};
  bool raw_ = false;
  bool hung_up_ = false;
  TerminalHooks hooks_;
};

}  // namespace gm
