// SIGTERM, SIGINT and SIGHUP read from a signalfd, so that the wait of the
// clock sees them like any other descriptor and no handler runs.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

#include "tool/notify_world.h"

namespace gm::tool {
namespace {

class SignalfdSignals : public NotifySignals {
 public:
  SignalfdSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    sigprocmask(SIG_BLOCK, &set, &old_);
    fd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  }
  ~SignalfdSignals() override {
    if (fd_ >= 0) ::close(fd_);
    sigprocmask(SIG_SETMASK, &old_, nullptr);
  }
  int fd() const override { return fd_; }

  Signal take() override {
    signalfd_siginfo info;
    ssize_t n;
    do n = ::read(fd_, &info, sizeof info);
    while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(sizeof info)) return Signal::none;
    return info.ssi_signo == SIGHUP ? Signal::reread : Signal::stop;
  }

 private:
  int fd_ = -1;
  sigset_t old_;
};

}  // namespace

std::unique_ptr<NotifySignals> system_signals() { return std::make_unique<SignalfdSignals>(); }

}  // namespace gm::tool
