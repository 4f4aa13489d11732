#pragma once
// The console over two file descriptors, normally the terminal's stdin and
// stdout. Output is gathered and written out before every key read (and
// when much has piled up). Keys are decoded from whatever stdin delivers,
// a terminal or a pipe. What was drawn is kept, so that the screen is drawn
// again when the terminal lost it: when the window is big enough again
// after a size change, and when the program resumes after a stop. The
// terminal's suspend key (Ctrl-Z), which raw mode reads as a byte, stops
// the program as the terminal itself would have.
#include <chrono>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/screen_mirror.h"
#include "platform/terminal_guard.h"

namespace gm {

class TtyConsole : public Console {
 public:
  static constexpr std::chrono::milliseconds default_escape_time{50};

  // guard switches raw mode and reports a hangup; without one, set_raw does
  // nothing (as for a console that is not a terminal).
  TtyConsole(int in_fd, int out_fd, TerminalGuard* guard = nullptr,
             std::chrono::milliseconds escape_time = default_escape_time);
  ~TtyConsole() override;
  TtyConsole(const TtyConsole&) = delete;
  TtyConsole& operator=(const TtyConsole&) = delete;

  void write(std::string_view bytes) override;
  // Key::end() once the input has ended (end of file, a read error such as
  // EIO from a terminal that went away, or a hangup), and from then on.
  Key read_key() override;
  void set_raw(bool on) override;
  void flush();

 private:
  static constexpr std::size_t flush_threshold = 64 * 1024;
  // Takes the guard's events: a hangup ends the input, a resize to a size
  // the screens fit in or a resumption draws the screen again.
  void take_events();
  void redraw();
  // Waits for input or the escape time and feeds the decoder.
  void wait_for_input();

  int in_fd_;
  int out_fd_;
  TerminalGuard* guard_;
  int escape_ms_;
  std::string output_;
  bool output_failed_ = false;
  bool input_ended_ = false;
  bool hangup_ = false;
  KeyDecoder decoder_;
  ScreenMirror mirror_;
};

}  // namespace gm
