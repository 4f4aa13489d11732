#pragma once
// The hooks that put the terminal back however the process ends: exit(),
// std::terminate, the signals that end it, and a fatal fault. SIGHUP only
// reports that the terminal went away; SIGPIPE is ignored so that writing
// to a gone terminal fails quietly.
#include <csignal>
#include <exception>
#include <termios.h>

namespace gm {

// What the hooks need, owned by the TerminalGuard. Read from signal
// handlers, so only plain data.
struct SavedTerminal {
  int fd = -1;
  bool saved = false;   // fd is a terminal and `original` holds its settings
  termios original{};
  int hangup_write_fd = -1;
  std::terminate_handler previous_terminate = nullptr;
};

// Puts back the saved settings. Async-signal-safe.
void restore_saved_terminal(const SavedTerminal& t) noexcept;

class TerminalHooks {
 public:
  TerminalHooks() = default;
  TerminalHooks(const TerminalHooks&) = delete;
  TerminalHooks& operator=(const TerminalHooks&) = delete;
  ~TerminalHooks() { remove(); }

  // t must outlive the hooks (until remove()).
  void install(SavedTerminal& t);
  // Gives the signals back their previous handlers.
  void remove();

 private:
  static constexpr int signal_count = 10;
  struct sigaction previous_[signal_count] = {};
  SavedTerminal* installed_ = nullptr;
};

}  // namespace gm
