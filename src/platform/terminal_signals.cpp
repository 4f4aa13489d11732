#include "platform/terminal_signals.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unistd.h>

namespace gm {
namespace {

// The one piece of process-wide state in the program. A signal handler, an
// atexit hook and a terminate handler take no argument, so the only way they
// can find the settings to put back is through a static. It points into the
// TerminalGuard that owns the settings and is cleared when that guard goes.
std::atomic<SavedTerminal*> g_saved_terminal{nullptr};
static_assert(std::atomic<SavedTerminal*>::is_always_lock_free);

constexpr int kEndingSignals[] = {SIGTERM, SIGINT,  SIGQUIT, SIGSEGV,
                                  SIGABRT, SIGBUS,  SIGFPE,  SIGILL};

constexpr char kEnterAlternateScreen[] = "\x1b[?1049h";
constexpr char kLeaveAlternateScreen[] = "\x1b[?1049l";

void write_fully(int fd, const char* bytes, std::size_t length) noexcept {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // a gone terminal: nothing more to do
    }
  }
}

void set_settings(int fd, const termios& settings) noexcept {
  while (tcsetattr(fd, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
}

// The user's screen and settings given back; raw_on is left to the caller.
void give_back(const SavedTerminal& t) noexcept {
  if (t.raw_on && t.screen_fd >= 0)
    write_fully(t.screen_fd, kLeaveAlternateScreen, sizeof kLeaveAlternateScreen - 1);
  set_settings(t.fd, t.original);
}

void notify(const SavedTerminal& t, char event) noexcept {
  if (t.event_write_fd < 0) return;
  [[maybe_unused]] const ssize_t n = ::write(t.event_write_fd, &event, 1);
}

void restore_now() noexcept {
  if (SavedTerminal* t = g_saved_terminal.load()) restore_saved_terminal(*t);
}

// Installed with SA_RESETHAND: the signal, raised again, takes its default
// action (ending the process, a core dump for the faults) when the handler
// returns.
void on_ending_signal(int sig) {
  const int saved_errno = errno;
  restore_now();
  raise(sig);
  errno = saved_errno;
}

void on_hangup(int) {
  const int saved_errno = errno;
  if (SavedTerminal* t = g_saved_terminal.load()) notify(*t, terminal_event::hangup);
  errno = saved_errno;
}

void on_resize(int) {
  const int saved_errno = errno;
  if (SavedTerminal* t = g_saved_terminal.load()) notify(*t, terminal_event::resized);
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  if (SavedTerminal* t = g_saved_terminal.load(); t != nullptr && t->raw_on) {
    enter_saved_raw_mode(*t);
    t->resumed = 1;
    notify(*t, terminal_event::resumed);
  }
  errno = saved_errno;
}

// The user's terminal as it was, then the stop SIGTSTP asks for; SIGCONT
// (on_continue) takes the terminal again.
void on_stop(int sig) {
  const int saved_errno = errno;
  SavedTerminal* t = g_saved_terminal.load();
  const bool was_raw = t != nullptr && t->raw_on;
  if (was_raw) {
    give_back(*t);
    t->resumed = 0;
  }
  struct sigaction stop {}, ours {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(sig, &stop, &ours);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, sig);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(sig);  // stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &just_this, nullptr);
  sigaction(sig, &ours, nullptr);
  // A process group without a shell to continue it is never stopped, so
  // no SIGCONT came: take the terminal back here.
  if (was_raw && t->raw_on && !t->resumed) {
    enter_saved_raw_mode(*t);
    notify(*t, terminal_event::resumed);
  }
  errno = saved_errno;
}

void restore_at_exit() { restore_now(); }

[[noreturn]] void on_terminate() {
  SavedTerminal* t = g_saved_terminal.load();
  restore_now();
  if (t != nullptr && t->previous_terminate != nullptr) t->previous_terminate();
  std::abort();
}

// The signals besides the ending ones, each with its handler; install and
// remove walk this one list, in the same order.
struct Handled {
  int sig;
  void (*handler)(int);
  int flags;
};
constexpr std::size_t kOtherSignalCount = 5;
const Handled* other_signals() {
  static const Handled handled[] = {{SIGHUP, on_hangup, SA_RESTART},
                                    {SIGWINCH, on_resize, SA_RESTART},
                                    {SIGCONT, on_continue, SA_RESTART},
                                    {SIGTSTP, on_stop, SA_RESTART},
                                    {SIGPIPE, SIG_IGN, 0}};
  static_assert(std::size(handled) == kOtherSignalCount);
  return handled;
}

void install_handler(int sig, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, previous);
}

}  // namespace

void restore_saved_terminal(SavedTerminal& t) noexcept {
  if (!t.saved) return;
  give_back(t);
  t.raw_on = 0;
}

void enter_saved_raw_mode(const SavedTerminal& t) noexcept {
  if (!t.saved) return;
  set_settings(t.fd, t.raw);
  if (t.screen_fd >= 0) write_fully(t.screen_fd, kEnterAlternateScreen, sizeof kEnterAlternateScreen - 1);
}

namespace {

// The parent of another process, from /proc/<pid>/stat: the field after
// the state, behind the command name in parentheses. 0 when not known.
pid_t parent_of(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", static_cast<long>(pid));
  std::FILE* f = std::fopen(path, "r");
  if (f == nullptr) return 0;
  char stat[512];
  const std::size_t n = std::fread(stat, 1, sizeof stat - 1, f);
  std::fclose(f);
  stat[n] = '\0';
  const char* close = std::strrchr(stat, ')');
  long parent = 0;
  char state = 0;
  if (close == nullptr || std::sscanf(close + 1, " %c %ld", &state, &parent) != 2) return 0;
  return static_cast<pid_t>(parent);
}

}  // namespace

bool process_group_orphaned() {
  const pid_t group = getpgrp();
  const pid_t session = getsid(0);
  pid_t parent = getppid();
  // A member whose parent is in another group of the same session is what
  // keeps a group from being orphaned: the parent can continue it.
  for (int depth = 0; depth < 64 && parent > 1; ++depth) {
    const pid_t parent_group = getpgid(parent);
    if (parent_group < 0) return true;
    if (parent_group != group) return getsid(parent) != session;
    parent = parent_of(parent);
  }
  // Up to init without leaving the group, or a parent not known: a shell
  // may still be there.
  return parent == 1;
}

sigset_t TerminalHooks::switch_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&set, sig);
  return set;
}

void TerminalHooks::install(SavedTerminal& t) {
  remove();
  installed_ = &t;
  g_saved_terminal.store(&t);

  // atexit hooks cannot be taken back; this one does nothing once no guard
  // is installed.
  static const bool exit_hook_registered = (std::atexit(restore_at_exit) == 0);
  (void)exit_hook_registered;
  t.previous_terminate = std::set_terminate(on_terminate);

  int i = 0;
  for (int sig : kEndingSignals) install_handler(sig, on_ending_signal, SA_RESETHAND, &previous_[i++]);
  for (std::size_t k = 0; k < kOtherSignalCount; ++k) {
    const Handled& h = other_signals()[k];
    install_handler(h.sig, h.handler, h.flags, &previous_[i]);
    if (h.sig == SIGTSTP) stop_was_ignored_ = previous_[i].sa_handler == SIG_IGN;
    ++i;
  }
  static_assert(std::size(kEndingSignals) + kOtherSignalCount == signal_count);
}

void TerminalHooks::remove() {
  if (installed_ == nullptr) return;
  int i = 0;
  for (int sig : kEndingSignals) sigaction(sig, &previous_[i++], nullptr);
  for (std::size_t k = 0; k < kOtherSignalCount; ++k) sigaction(other_signals()[k].sig, &previous_[i++], nullptr);
  std::set_terminate(installed_->previous_terminate);
  SavedTerminal* expected = installed_;
  g_saved_terminal.compare_exchange_strong(expected, nullptr);
  installed_ = nullptr;
}

}  // namespace gm
