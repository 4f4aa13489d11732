#include "tool/notify_loop.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <vector>

#include "keyed_file/keyed_file.h"
#include "records/memlet_record.h"
#include "tool/file_century.h"
#include "tool/notify_notifier.h"
#include "tool/notify_text.h"
#include "tool/open_memlet_file.h"

namespace gm::tool {
namespace {

namespace chr = std::chrono;

// A read that found damage or failed is tried again this much later before
// it is reported: the program may have been writing at that very moment.
constexpr chr::seconds retry_after{1};

struct Reading {
  FileStatus status;
  std::vector<std::string> memlets;
  Century century = Century::c19;  // how the memlets' years read
};

// Every memlet of the file, read as it stands, without a lock.
Reading read_memlets(FileLayer& files, const std::string& path) {
  Reading r;
  KeyedFile file(files, Durability::scratch);
  r.status = file.open_unlocked_input(path, memlet_key_length);
  if (!r.status.ok()) return r;
  r.century = file_century(file);
  std::string record;
  FileStatus s = file.start_greater(control_record_key);
  if (s.ok())
    while ((s = file.read_next(record)).ok()) r.memlets.push_back(record);
  r.status = s.ok() || s.end_of_file() || s == status::not_found ? status::success : s;
  return r;
}

class Watch {
 public:
  Watch(NotifyWorld& world, const NotifyOptions& options, const std::string& path, std::ostream& out,
        std::ostream& err)
      : world_(world),
        options_(options),
        path_(path),
        out_(out),
        err_(err),
        notifier_(NotifyTiming{options.before_minutes, options.day_start_minutes}, options.catch_up,
                  world.clock) {}

  int run() {
    if (!read() && !retried_read()) {
      report(reading_failure_);
      if (!options_.wait_for_file) return 2;
    }
    // The watch starts at the first good read: what fell due before it
    // has passed.
    if (have_memlets_) announce(notifier_.look(world_.clock.now()));
    for (;;) {
      chr::sys_seconds until = have_memlets_ ? notifier_.next_look() : world_.clock.now() + chr::days{1};
      if (retry_at_) until = std::min(until, *retry_at_);
      if (const auto r = world_.runner.next_report()) until = std::min(until, *r);
      std::vector<WaitFor> fds = {{world_.signals.fd()}, {world_.watch.fd()}};
      for (const int fd : world_.runner.fds()) fds.push_back({fd});
      world_.clock.wait_until(until, fds);
      const chr::sys_seconds now = world_.clock.now();
      bool reread = false;
      if (fds[0].ready) {
        for (NotifySignals::Signal s; (s = world_.signals.take()) != NotifySignals::Signal::none;) {
          if (s == NotifySignals::Signal::stop) return 0;
          reread = true;
        }
      }
      if (fds[1].ready && world_.watch.take_changes()) reread = true;
      if (retry_at_ && now >= *retry_at_) reread = true;
      if (reread) {
        // What fell due by now is decided on the memlets as they were, so
        // that one added after its time has passed is not announced.
        if (have_memlets_) announce(notifier_.look(now));
        if (read()) {
          retry_at_.reset();
        } else if (!retry_at_ && reading_failure_ != status::file_missing) {
          retry_at_ = now + retry_after;
        } else if (!retry_at_ || now >= *retry_at_) {
          retry_at_.reset();
          report(reading_failure_);
        }
      }
      world_.runner.check(now, err_);
      if (have_memlets_) announce(notifier_.look(now));
    }
  }

 private:
  // True when the file was read; its memlets then count from now on.
  bool read() {
    Reading r = read_memlets(world_.files, path_);
    if (!r.status.ok()) {
      reading_failure_ = r.status;
      return false;
    }
    notifier_.take_memlets(std::move(r.memlets), YearRule{r.century});
    have_memlets_ = true;
    reported_ = FileStatus();
    return true;
  }

  // At the start: damage, or a failed read, is looked at once more.
  bool retried_read() {
    if (reading_failure_ == status::file_missing) return false;
    std::vector<WaitFor> none;
    world_.clock.wait_until(world_.clock.now() + retry_after, none);
    return read();
  }

  // One line for each way the file went wrong, not one for every read.
  void report(FileStatus s) {
    if (s == reported_) return;
    reported_ = s;
    err_ << "gomemlet-tool: " << path_ << ": " << open_failure_text(s);
    if (options_.wait_for_file) err_ << "; waiting for it to be readable";
    err_ << "\n";
    err_.flush();
  }

  void announce(const std::vector<Announcement>& announcements) {
    for (const Announcement& a : announcements) {
      out_ << announcement_line(a) << "\n";
      out_.flush();
      if (!options_.exec.empty())
        world_.runner.run(exec_arguments(options_.exec, a), options_.exec[0] + " for " + a.number,
                          world_.clock.now());
    }
    if (!announcements.empty() && !options_.exec.empty()) world_.runner.check(world_.clock.now(), err_);
  }

  NotifyWorld& world_;
  const NotifyOptions& options_;
  const std::string& path_;
  std::ostream& out_;
  std::ostream& err_;
  Notifier notifier_;
  FileStatus reading_failure_;
  FileStatus reported_;  // "00" while the file reads
  std::optional<chr::sys_seconds> retry_at_;
  bool have_memlets_ = false;  // a read has succeeded
};

}  // namespace

int run_notify(NotifyWorld& world, const NotifyOptions& options, const std::string& path, std::ostream& out,
               std::ostream& err) {
  return Watch(world, options, path, out, err).run();
}

}  // namespace gm::tool
