#include "platform/terminal_guard.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace gm {
namespace {

bool set_settings(int fd, const termios& settings) {
  while (tcsetattr(fd, TCSANOW, &settings) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

TerminalGuard::TerminalGuard(int tty_fd) {
  saved_.fd = tty_fd;
  saved_.saved = isatty(tty_fd) == 1 && tcgetattr(tty_fd, &saved_.original) == 0;
  // The hangup handler writes here; non-blocking so that it never waits.
  if (pipe2(hangup_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    hangup_pipe_[0] = hangup_pipe_[1] = -1;
  }
  saved_.hangup_write_fd = hangup_pipe_[1];
  hooks_.install(saved_);
}

TerminalGuard::~TerminalGuard() {
  restore();
  hooks_.remove();
  for (int fd : hangup_pipe_) {
    if (fd >= 0) ::close(fd);
  }
}

void TerminalGuard::enter_raw() {
  if (!saved_.saved) return;
  termios raw = saved_.original;
  raw.c_iflag &= ~tcflag_t(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~tcflag_t(OPOST);
  raw.c_cflag = (raw.c_cflag & ~tcflag_t(CSIZE)) | CS8;
  raw.c_lflag &= ~tcflag_t(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw_ = set_settings(saved_.fd, raw);
}

void TerminalGuard::restore() {
  if (!saved_.saved) return;
  set_settings(saved_.fd, saved_.original);
  raw_ = false;
}

}  // namespace gm
