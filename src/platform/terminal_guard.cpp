/*
 * Switches a terminal between its saved settings and raw mode, and passes on what signal handlers
 * noticed. The constructor saves the settings and gives them to the hooks along with the write end
 * of a pipe, whose read end take_events drains. enter_raw and restore block the switching signals
 * while they work, and do nothing when no settings were saved.
 */
#include "platform/terminal_guard.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace gm {
namespace {

termios raw_settings(termios t) {
  // Without ICRNL, Enter arrives as CR and stays distinct from LF; without ISIG, Ctrl+C and Ctrl+Z
  // arrive as bytes 3 and 26.
  t.c_iflag &= ~tcflag_t(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  t.c_oflag &= ~tcflag_t(OPOST);
  t.c_cflag = (t.c_cflag & ~tcflag_t(CSIZE)) | CS8;
  t.c_lflag &= ~tcflag_t(ECHO | ICANON | ISIG | IEXTEN);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

bool raw_in_force(int fd) {
  termios now{};
  // Reads the settings back, since tcsetattr can report success with only part of its changes
  // made.
  return tcgetattr(fd, &now) == 0 && (now.c_lflag & (ECHO | ICANON | ISIG)) == 0;
}

// Holds off the handlers that switch the terminal while the program does.
class SwitchSignalsHeld {
 public:
  SwitchSignalsHeld() {
    const sigset_t held = TerminalHooks::switch_signals();
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  // Puts back the earlier mask instead of unblocking, so signals that were already blocked stay
  // blocked.
  ~SwitchSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SwitchSignalsHeld(const SwitchSignalsHeld&) = delete;
  SwitchSignalsHeld& operator=(const SwitchSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

TerminalGuard::TerminalGuard(int tty_fd, int screen_fd) {
  saved_.fd = tty_fd;
  saved_.saved = isatty(tty_fd) == 1 && tcgetattr(tty_fd, &saved_.original) == 0;
  saved_.raw = raw_settings(saved_.original);
  saved_.screen_fd = saved_.saved && screen_fd >= 0 && isatty(screen_fd) == 1 ? screen_fd : -1;
  // The handlers write here; non-blocking so that they never wait.
  if (pipe2(event_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    event_pipe_[0] = event_pipe_[1] = -1;
  }
  saved_.event_write_fd = event_pipe_[1];
  hooks_.install(saved_);
}

TerminalGuard::~TerminalGuard() {
  restore();
  // The hooks go before the pipe is closed, because the handlers write to it.
  hooks_.remove();
  for (int fd : event_pipe_) {
    if (fd >= 0) ::close(fd);
  }
}

void TerminalGuard::enter_raw() {
  if (!saved_.saved) return;
  SwitchSignalsHeld held;
  saved_.raw_on = 1;
  enter_saved_raw_mode(saved_);
  raw_ = raw_in_force(saved_.fd);
}

void TerminalGuard::restore() {
  if (!saved_.saved) return;
  SwitchSignalsHeld held;
  restore_saved_terminal(saved_);
  raw_ = false;
}

int TerminalGuard::suspend_key() const {
  // Looks at the original settings, as raw mode clears ISIG. The result is usually 26 (Ctrl+Z).
  if (!saved_.saved || (saved_.original.c_lflag & ISIG) == 0) return -1;
  const cc_t key = saved_.original.c_cc[VSUSP];
  return key == _POSIX_VDISABLE ? -1 : key;
}

bool TerminalGuard::suspend() {
  if (!saved_.saved || hooks_.stop_was_ignored() || process_group_orphaned()) return false;
  raise(SIGTSTP);  // handled as a stop from outside: back here once continued
  return true;
}

TerminalEvents TerminalGuard::take_events() {
  TerminalEvents events;
  if (event_pipe_[0] >= 0) {
    char buffer[64];
    ssize_t n;
    while ((n = ::read(event_pipe_[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
      for (ssize_t i = 0; i < n; ++i) {
        switch (buffer[i]) {
          case terminal_event::hangup: hung_up_ = true; break;
          case terminal_event::resized: events.resized = true; break;
          case terminal_event::resumed: events.resumed = true; break;
          default: break;
        }
      }
    }
  }
  // A hang-up stays set for every later call; resized and resumed are reported once, however many
  // bytes told of them.
  events.hangup = hung_up_;
  return events;
}

}  // namespace gm
