// The programs of --exec: fork and execvp, never a shell, so that no text
// of a memlet can become a command. Each running program is watched
// through a pidfd, which the clock's wait sees like any other descriptor.
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <ostream>

#include "tool/notify_world.h"

namespace gm::tool {
namespace {

namespace chr = std::chrono;

struct Waiting {
  std::vector<std::string> argv;
  std::string what;
};

struct Running {
  pid_t pid = -1;
  int pidfd = -1;
  chr::sys_seconds started;
  std::string what;
  bool reported = false;
};

class ForkRunner : public ProgramRunner {
 public:
  ~ForkRunner() override {
    // Programs still running go on by themselves; their pidfds are ours.
    for (const Running& r : running_)
      if (r.pidfd >= 0) ::close(r.pidfd);
  }

  void run(std::vector<std::string> argv, std::string what, chr::sys_seconds) override {
    waiting_.push_back({std::move(argv), std::move(what)});
  }

  std::vector<int> fds() const override {
    std::vector<int> out;
    // Without a pidfd (an old kernel) an ended program is seen at the next wake.
    for (const Running& r : running_)
      if (r.pidfd >= 0) out.push_back(r.pidfd);
    return out;
  }

  void check(chr::sys_seconds now, std::ostream& err) override {
    for (auto it = running_.begin(); it != running_.end();) {
      int status = 0;
      const pid_t got = ::waitpid(it->pid, &status, WNOHANG);
      if (got == 0) {
        if (!it->reported && now >= it->started + report_after) {
          err << "gomemlet-tool: " << it->what << ": still running after " << report_after.count() << " s\n";
          it->reported = true;
        }
        ++it;
        continue;
      }
      if (got == it->pid && !it->reported) {
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
          err << "gomemlet-tool: " << it->what << ": failed with exit status " << WEXITSTATUS(status) << "\n";
        else if (WIFSIGNALED(status))
          err << "gomemlet-tool: " << it->what << ": ended by signal " << WTERMSIG(status) << "\n";
      }
      if (it->pidfd >= 0) ::close(it->pidfd);
      it = running_.erase(it);
    }
    while (!waiting_.empty() && running_.size() < static_cast<std::size_t>(max_running)) {
      start(waiting_.front(), now, err);
      waiting_.pop_front();
    }
    err.flush();
  }

  std::optional<chr::sys_seconds> next_report() const override {
    std::optional<chr::sys_seconds> first;
    for (const Running& r : running_)
      if (!r.reported && (!first || r.started + report_after < *first)) first = r.started + report_after;
    return first;
  }

 private:
  void start(const Waiting& w, chr::sys_seconds now, std::ostream& err) {
    std::vector<char*> argv;
    for (const std::string& a : w.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The child tells through this pipe why execvp failed; a pipe closed
    // without a word means the program runs.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
      err << "gomemlet-tool: " << w.what << ": cannot be started: " << std::strerror(errno) << "\n";
      return;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      const int null = ::open("/dev/null", O_RDONLY);
      if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        if (null != STDIN_FILENO) ::close(null);
      }
      ::execvp(argv[0], argv.data());
      const int e = errno;
      [[maybe_unused]] const ssize_t n = ::write(report[1], &e, sizeof e);
      ::_exit(127);
    }
    ::close(report[1]);
    if (pid < 0) {
      err << "gomemlet-tool: " << w.what << ": cannot be started: " << std::strerror(errno) << "\n";
      ::close(report[0]);
      return;
    }
    int e = 0;
    ssize_t n;
    do n = ::read(report[0], &e, sizeof e);
    while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n == static_cast<ssize_t>(sizeof e)) {
      ::waitpid(pid, nullptr, 0);
      err << "gomemlet-tool: " << w.what << ": cannot be run: " << std::strerror(e) << "\n";
      return;
    }
    Running r;
    r.pid = pid;
    // Through syscall: the C library's header has no C linkage here.
    r.pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    r.started = now;
    r.what = w.what;
    running_.push_back(std::move(r));
  }

  std::deque<Waiting> waiting_;
  std::vector<Running> running_;
};

}  // namespace

std::unique_ptr<ProgramRunner> system_runner() { return std::make_unique<ForkRunner>(); }

}  // namespace gm::tool
