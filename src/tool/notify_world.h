#pragma once
// What notify needs from outside besides the clock and the file layer: a
// watch on the memlet file's name, the signals that end it or make it read
// again, and a runner for the program of --exec. Each has a system
// implementation here and stand-ins in the tests.
#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gm::tool {

// Changes under one name in its directory: appends, a rename onto it (a
// compaction), its creation and removal; nothing for any other name.
class NameWatch {
 public:
  virtual ~NameWatch() = default;
  virtual int fd() const = 0;
  // Reads what is queued: true when something happened to the name (or
  // events were lost, so that it may have).
  virtual bool take_changes() = 0;
};

// The inotify watch on the directory of `path`, filtered to its last
// component. Nothing, with the reason in `why`, when the directory cannot
// be watched.
std::unique_ptr<NameWatch> watch_name(const std::string& path, std::string& why);

class NotifySignals {
 public:
  enum class Signal { none, stop, reread };
  virtual ~NotifySignals() = default;
  virtual int fd() const = 0;
  // The next signal that came, or none.
  virtual Signal take() = 0;
};

// SIGTERM and SIGINT stop, SIGHUP rereads: the three are blocked and read
// from a signalfd while it lives, and unblocked again after.
std::unique_ptr<NotifySignals> system_signals();

// Runs programs without a shell, a few at a time.
class ProgramRunner {
 public:
  static constexpr int max_running = 4;
  static constexpr std::chrono::seconds report_after{60};

  virtual ~ProgramRunner() = default;
  // argv[0] is looked up in PATH; it starts when fewer than max_running
  // run, else once one has ended. `what` names it in reports.
  virtual void run(std::vector<std::string> argv, std::string what, std::chrono::sys_seconds now) = 0;
  // Descriptors that become readable when a running program ends.
  virtual std::vector<int> fds() const = 0;
  // Collects ended programs and starts waiting ones. A program that could
  // not be started, failed, or still runs report_after its start is
  // reported on err, once.
  virtual void check(std::chrono::sys_seconds now, std::ostream& err) = 0;
  // When a running program, not yet reported, passes report_after.
  virtual std::optional<std::chrono::sys_seconds> next_report() const = 0;
};

// fork and execvp; standard input from /dev/null, output and errors
// shared with notify.
std::unique_ptr<ProgramRunner> system_runner();

}  // namespace gm::tool
