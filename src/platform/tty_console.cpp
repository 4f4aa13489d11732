#include "platform/tty_console.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "platform/fd_io.h"
#include "platform/terminal_size.h"

namespace gm {

TtyConsole::TtyConsole(int in_fd, int out_fd, TerminalGuard* guard,
                       std::chrono::milliseconds escape_time)
    : in_fd_(in_fd), out_fd_(out_fd), guard_(guard),
      escape_ms_(static_cast<int>(escape_time.count())) {}

TtyConsole::~TtyConsole() { flush(); }

void TtyConsole::write(std::string_view bytes) {
  if (output_failed_) return;
  mirror_.feed(bytes);
  output_.append(bytes);
  if (output_.size() >= flush_threshold) flush();
}

void TtyConsole::flush() {
  if (!output_failed_ && !output_.empty()) output_failed_ = !write_all(out_fd_, output_);
  output_.clear();
}

void TtyConsole::set_raw(bool on) {
  // What was written before the switch goes out under the old settings.
  flush();
  if (guard_ == nullptr) return;
  if (on) {
    guard_->enter_raw();
  } else {
    guard_->restore();
  }
}

void TtyConsole::take_events() {
  if (guard_ == nullptr || hangup_) return;
  const TerminalEvents events = guard_->take_events();
  if (events.hangup) {
    hangup_ = true;
    return;
  }
  if (events.resumed || (events.resized && screens_fit(query_terminal_size(out_fd_)))) redraw();
}

void TtyConsole::redraw() {
  flush();
  if (!output_failed_) output_failed_ = !write_all(out_fd_, mirror_.redraw());
}

Key TtyConsole::read_key() {
  flush();
  for (;;) {
    take_events();
    if (hangup_) return Key::end();
    if (decoder_.has_key()) {
      const Key key = decoder_.next_key();
      // The terminal's suspend key, which raw mode hands over as a byte,
      // stops the program as it would have; where nothing could continue
      // it, it stays a control code.
      if (guard_ != nullptr && key.kind == Key::Kind::character && key.code == guard_->suspend_key() &&
          guard_->suspend())
        continue;
      return key;
    }
    if (input_ended_) return Key::end();
    wait_for_input();
  }
}

void TtyConsole::wait_for_input() {
  pollfd fds[2] = {{in_fd_, POLLIN, 0},
                   {guard_ != nullptr ? guard_->event_fd() : -1, POLLIN, 0}};
  const int r = ::poll(fds, 2, decoder_.pending() ? escape_ms_ : -1);
  if (r < 0) {
    if (errno == EINTR || errno == EAGAIN) return;
    input_ended_ = true;
    decoder_.timeout();
    return;
  }
  if (r == 0) {
    decoder_.timeout();
    return;
  }
  if (fds[1].revents != 0) return;  // an event: read_key takes it
  if ((fds[0].revents & POLLNVAL) != 0) {
    input_ended_ = true;
    decoder_.timeout();
    return;
  }
  // Readable, or hung up / in error: the read tells which.
  char buffer[256];
  const ssize_t n = ::read(in_fd_, buffer, sizeof buffer);
  if (n > 0) {
    decoder_.add(std::string_view(buffer, static_cast<std::size_t>(n)));
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
  // End of file, or the terminal is gone (EIO): what is held is decided now,
  // so an Esc at the very end still counts.
  input_ended_ = true;
  decoder_.timeout();
}

}  // namespace gm
