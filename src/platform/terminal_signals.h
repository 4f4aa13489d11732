#pragma once
// The hooks that put the terminal back however the process ends: exit(),
// std::terminate, the signals that end it, and a fatal fault. SIGHUP only
// reports that the terminal went away; SIGPIPE is ignored so that writing
// to a gone terminal fails quietly. Job control: SIGTSTP gives the terminal
// back and stops; SIGCONT takes it again. A window size change and a
// resumption are reported, like the hangup, through the event pipe.
#include <csignal>
#include <exception>
#include <termios.h>

namespace gm {

// What the handlers write to the event pipe.
namespace terminal_event {
inline constexpr char hangup = 'h';
inline constexpr char resized = 'w';
inline constexpr char resumed = 'c';
}  // namespace terminal_event

// What the hooks need, owned by the TerminalGuard. Read from signal
// handlers, so only plain data.
struct SavedTerminal {
  int fd = -1;
  bool saved = false;   // fd is a terminal and `original` holds its settings
  termios original{};
  termios raw{};
  // Where the switches to and from the alternate screen go; -1 for none.
  int screen_fd = -1;
  // The program has raw mode and the alternate screen on: what to take
  // back at the end, and to set again after a stop.
  volatile std::sig_atomic_t raw_on = 0;
  // Set when SIGCONT has taken the terminal again.
  volatile std::sig_atomic_t resumed = 0;
  int event_write_fd = -1;
  std::terminate_handler previous_terminate = nullptr;
};

// Leaves the alternate screen (when it is on) and puts back the saved
// settings. Async-signal-safe.
void restore_saved_terminal(SavedTerminal& t) noexcept;
// Raw mode and the alternate screen, as the program has them. Async-signal-safe.
void enter_saved_raw_mode(const SavedTerminal& t) noexcept;

// Whether the process group is orphaned: no member has a parent in
// another group of the session, so no shell can continue it, and the
// kernel discards a stop. Looked at through the chain of parents within
// the group (Linux's /proc for those beyond the first).
bool process_group_orphaned();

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
  // The signals whose handlers touch the terminal, to hold off while the
  // program switches it itself.
  static sigset_t switch_signals();
  // SIGTSTP was ignored when the hooks were installed: whoever started the
  // program means it not to stop (a shell without job control).
  bool stop_was_ignored() const { return stop_was_ignored_; }

 private:
  static constexpr int signal_count = 13;
  struct sigaction previous_[signal_count] = {};
  SavedTerminal* installed_ = nullptr;
  bool stop_was_ignored_ = false;
};

}  // namespace gm
