#include "platform/terminal_signals.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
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
  if (SavedTerminal* t = g_saved_terminal.load(); t != nullptr && t->hangup_write_fd >= 0) {
    const char byte = 'h';
    [[maybe_unused]] const ssize_t n = ::write(t->hangup_write_fd, &byte, 1);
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

}  // namespace

void restore_saved_terminal(const SavedTerminal& t) noexcept {
  if (!t.saved) return;
  while (tcsetattr(t.fd, TCSANOW, &t.original) != 0 && errno == EINTR) {
  }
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
  for (int sig : kEndingSignals) {
    struct sigaction sa {};
    sa.sa_handler = on_ending_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sigaction(sig, &sa, &previous_[i++]);
  }
  struct sigaction hup {};
  hup.sa_handler = on_hangup;
  sigemptyset(&hup.sa_mask);
  hup.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &hup, &previous_[i++]);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous_[i++]);
  static_assert(std::size(kEndingSignals) + 2 == signal_count);
}

void TerminalHooks::remove() {
  if (installed_ == nullptr) return;
  int i = 0;
  for (int sig : kEndingSignals) sigaction(sig, &previous_[i++], nullptr);
  sigaction(SIGHUP, &previous_[i++], nullptr);
  sigaction(SIGPIPE, &previous_[i++], nullptr);
  std::set_terminate(installed_->previous_terminate);
  SavedTerminal* expected = installed_;
  g_saved_terminal.compare_exchange_strong(expected, nullptr);
  installed_ = nullptr;
}

}  // namespace gm
