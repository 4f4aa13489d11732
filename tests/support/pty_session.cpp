#include "support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace gm::test {
namespace {

using Clock = std::chrono::steady_clock;

// The child of a fork: a new session whose controlling terminal is the
// slave, which becomes stdin, stdout and stderr. Only async-signal-safe
// calls until exec (or the test's function).
void become_terminal_child(const char* slave_name, const char* dir) {
  setsid();
  const int fd = ::open(slave_name, O_RDWR);
  if (fd < 0) _exit(126);
  ioctl(fd, TIOCSCTTY, 0);
  dup2(fd, 0);
  dup2(fd, 1);
  dup2(fd, 2);
  if (fd > 2) ::close(fd);
  if (chdir(dir) != 0) _exit(126);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // The tests end children with fatal signals: no core files.
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
}

void run_and_exit(const std::function<int()>& child_main) noexcept {
  // An exception escaping child_main meets this noexcept and terminates,
  // as it would escaping main.
  _exit(child_main());
}

}  // namespace

bool PtySession::open_terminal(const Options& options) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) return false;
  slave_name_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) return false;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  ioctl(slave_, TIOCSWINSZ, &size);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  return tcgetattr(slave_, &initial_) == 0;
}

// The program's side of a job: a process group of its own that takes the
// terminal as its foreground, as a shell does for the job it starts.
void become_job() {
  setpgid(0, 0);
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcsetpgrp(0, getpid());
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// The shell's side: wait for the job and end as it ended.
[[noreturn]] void wait_for_job(pid_t job) {
  signal(SIGHUP, SIG_IGN);  // outlive a hang-up long enough to report the job
  int raw = 0;
  while (waitpid(job, &raw, 0) < 0) {
    if (errno != EINTR) _exit(125);
  }
  if (WIFSIGNALED(raw)) {
    signal(WTERMSIG(raw), SIG_DFL);
    raise(WTERMSIG(raw));
  }
  _exit(WIFEXITED(raw) ? WEXITSTATUS(raw) : 125);
}

void PtySession::start(const std::function<void()>& run_in_child, const Options& options) {
  if (!open_terminal(options)) return;
  int report[2] = {-1, -1};  // the job's pid, from the session leader
  if (options.job_control && pipe2(report, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    ::close(master_);
    ::close(slave_);
    become_terminal_child(slave_name_.c_str(), options.working_dir.c_str());
    if (options.job_control) {
      ::close(report[0]);
      const pid_t job = fork();
      if (job == 0) {
        ::close(report[1]);
        become_job();
        if (options.stops_ignored) signal(SIGTSTP, SIG_IGN);
        run_in_child();
        _exit(127);
      }
      setpgid(job, job);
      [[maybe_unused]] const ssize_t n = ::write(report[1], &job, sizeof job);
      ::close(report[1]);
      wait_for_job(job);
    }
    run_in_child();
    _exit(127);
  }
  program_ = pid_;
  if (options.job_control) {
    ::close(report[1]);
    pid_t job = -1;
    if (pid_ < 0 || ::read(report[0], &job, sizeof job) != sizeof job) job = -1;
    ::close(report[0]);
    program_ = job;
  }
}

PtySession::PtySession(const std::string& binary, Options options) {
  // Everything exec needs is built before the fork.
  std::vector<std::string> env_strings = {"TERM=" + options.term};
  const std::vector<std::string> clock = program_clock_env(options.date);
  env_strings.insert(env_strings.end(), clock.begin(), clock.end());
  auto replaced = [&](const char* e) {
    for (const std::string& s : env_strings)
      if (std::strncmp(e, s.data(), s.find('=') + 1) == 0) return true;
    return false;
  };
  for (char** e = environ; *e != nullptr; ++e) {
    if (!replaced(*e)) env_strings.emplace_back(*e);
  }
  std::vector<char*> env;
  for (auto& s : env_strings) env.push_back(s.data());
  env.push_back(nullptr);
  std::string path = binary;
  std::vector<char*> argv = {path.data(), nullptr};
  start([&] { execve(path.c_str(), argv.data(), env.data()); }, options);
}

PtySession::PtySession(std::function<int()> child_main, Options options) {
  start([&] { run_and_exit(child_main); }, options);
}

PtySession::~PtySession() {
  if (pid_ > 0 && !status_) {
    if (program_ > 0 && program_ != pid_) ::kill(program_, SIGKILL);
    ::kill(pid_, SIGKILL);
    reap(true);
  }
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

void PtySession::send(std::string_view bytes) {
  while (!bytes.empty() && master_ >= 0) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      pump(Millis(5));  // the child is slow to read: take its output meanwhile
    } else if (n < 0 && errno != EINTR) {
      return;
    }
  }
}

std::size_t PtySession::send_within(std::string_view bytes, Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  std::size_t sent = 0;
  while (sent < bytes.size() && master_ >= 0 && Clock::now() < deadline) {
    const ssize_t n = ::write(master_, bytes.data() + sent, bytes.size() - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      if (!running()) break;  // nobody left to read them
      pump(Millis(5));
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  return sent;
}

void PtySession::pump(Millis timeout) {
  if (master_ < 0) return;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
    pollfd p{master_, POLLIN, 0};
    const int r = ::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
    if (r <= 0) return;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    const std::string_view chunk(buffer, static_cast<std::size_t>(n));
    output_.append(chunk);
    screen_.feed(chunk);
  }
}

bool PtySession::wait_until(const std::function<bool()>& done, Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    pump(Millis(0));
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    pump(Millis(10));
  }
}

bool PtySession::wait_for_text(std::string_view text, Millis timeout) {
  return wait_until(
      [&] {
        for (int row = 1; row <= 25; ++row) {
          if (screen_.row_text(row).find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeout);
}

bool PtySession::wait_for_text(int row, std::string_view text, Millis timeout) {
  return wait_until([&] { return screen_.row_text(row).find(text) != std::string::npos; },
                    timeout);
}

bool PtySession::wait_for_output(std::string_view bytes, Millis timeout) {
  return wait_until([&] { return output_.find(bytes) != std::string::npos; }, timeout);
}

void PtySession::reap(bool block) {
  if (pid_ <= 0 || status_) return;
  int raw = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &raw, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r != pid_) return;
  ExitStatus s;
  if (WIFEXITED(raw)) {
    s.exited = true;
    s.code = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    s.signaled = true;
    s.signal = WTERMSIG(raw);
  }
  status_ = s;
}

std::optional<ExitStatus> PtySession::wait_for_exit(Millis timeout) {
  wait_until(
      [&] {
        reap(false);
        return status_.has_value();
      },
      timeout);
  pump(Millis(0));
  return status_;
}

bool PtySession::running() {
  reap(false);
  return pid_ > 0 && !status_;
}

void PtySession::kill(int signal) {
  if (running() && program_ > 0) ::kill(program_, signal);
}

bool PtySession::stopped() const {
  std::ifstream stat("/proc/" + std::to_string(program_) + "/stat");
  std::string line;
  std::getline(stat, line);
  // pid (name) state ...: the state follows the last ')'.
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
}

void PtySession::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(slave_, TIOCSWINSZ, &size);
}

void PtySession::hang_up() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

termios PtySession::slave_termios() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

bool PtySession::raw_mode() const {
  const termios t = slave_termios();
  return (t.c_lflag & (ECHO | ICANON | ISIG)) == 0;
}

namespace {

// True when the call /proc/<pid>/syscall shows is a wait for input with no
// time limit: a read, or a poll or select without a timeout.
bool blocked_without_timeout(const std::string& line) {
  std::istringstream in(line);
  long number = -1;
  if (!(in >> number)) return false;  // "running"
  unsigned long arg[6] = {};
  for (auto& a : arg) in >> std::hex >> a;
  if (!in) return false;
  if (number == SYS_read) return true;
#ifdef SYS_poll
  if (number == SYS_poll) return static_cast<int>(arg[2]) == -1;
#endif
  if (number == SYS_ppoll) return arg[2] == 0;
#ifdef SYS_select
  if (number == SYS_select) return arg[4] == 0;
#endif
  if (number == SYS_pselect6) return arg[4] == 0;
  return false;
}

}  // namespace

bool PtySession::waiting_for_key() {
  if (!running()) return false;
  int unread = 0;
  if (::ioctl(slave_, FIONREAD, &unread) != 0 || unread != 0) return false;
  // The program itself: under job control pid_ is the shell-like leader.
  std::ifstream f("/proc/" + std::to_string(program_) + "/syscall");
  std::string line;
  return std::getline(f, line) && blocked_without_timeout(line);
}

bool PtySession::wait_for_key_wait(Millis timeout, Millis quiet) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    pump(Millis(0));
    if (!running()) return false;
    if (!waiting_for_key()) {
      pump(Millis(2));
      continue;
    }
    // The child may have written its last bytes just before it blocked:
    // they must have arrived, and it must still be waiting, after a quiet
    // spell.
    const std::size_t before = output_.size();
    pump(quiet);
    if (output_.size() == before && waiting_for_key()) return true;
  }
  return false;
}

}  // namespace gm::test
