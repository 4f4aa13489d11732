#pragma once
// notify on the test clock: a memlet file in a fresh directory, the real
// watch on its name, signals through a pipe, a runner that only records,
// and every line written with the local time at which it came.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "keyed_file/keyed_file.h"
#include "support/fakes.h"
#include "support/test_clock.h"
#include "support/test_run.h"
#include "tool/memlet_check.h"
#include "tool/notify_loop.h"
#include "tool_files.h"

namespace gm::tool::testing {

namespace chr = std::chrono;

// The local time a line came at and the line: "2027-01-15 09:30:00".
struct Stamped {
  std::string at;
  std::string line;
  bool operator==(const Stamped&) const = default;
};

inline std::string local_text(chr::local_seconds t) {
  const auto day = chr::floor<chr::days>(t);
  const chr::year_month_day ymd{day};
  const chr::hh_mm_ss hms{t - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  return text;
}

inline std::ostream& operator<<(std::ostream& os, const Stamped& s) { return os << s.at << " | " << s.line; }

// Collects whole lines with the clock's local time when each ends.
class StampedLines : public std::streambuf {
 public:
  explicit StampedLines(WatchClock& clock) : clock_(clock) {}
  std::vector<Stamped> lines;

 protected:
  int overflow(int c) override {
    if (c == '\n') {
      lines.push_back({local_text(local_time_at(clock_, clock_.now())), partial_});
      partial_.clear();
    } else if (c != traits_type::eof()) {
      partial_ += static_cast<char>(c);
    }
    return c;
  }

 private:
  WatchClock& clock_;
  std::string partial_;
};

class PipeSignals : public NotifySignals {
 public:
  PipeSignals() {
    if (::pipe2(ends_, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  }
  ~PipeSignals() override {
    ::close(ends_[0]);
    ::close(ends_[1]);
  }
  int fd() const override { return ends_[0]; }
  Signal take() override {
    char c;
    if (::read(ends_[0], &c, 1) != 1) return Signal::none;
    return c == 'H' ? Signal::reread : Signal::stop;
  }
  // 'T' as SIGTERM, 'H' as SIGHUP.
  void send(char c) {
    if (::write(ends_[1], &c, 1) != 1) throw std::runtime_error("pipe write");
  }

 private:
  int ends_[2];
};

class RecordingRunner : public ProgramRunner {
 public:
  struct Run {
    std::string at;
    std::vector<std::string> argv;
  };
  explicit RecordingRunner(WatchClock& clock) : clock_(clock) {}
  void run(std::vector<std::string> argv, std::string, chr::sys_seconds now) override {
    runs.push_back({local_text(local_time_at(clock_, now)), std::move(argv)});
  }
  std::vector<int> fds() const override { return {}; }
  void check(chr::sys_seconds, std::ostream&) override {}
  std::optional<chr::sys_seconds> next_report() const override { return std::nullopt; }
  std::vector<Run> runs;

 private:
  WatchClock& clock_;
};

// A memlet's record: "09:30" or "" for no time, the day field or "", the
// date as MMDDYY ("^^^^^^" every day), the first line.
inline std::string memlet(const std::string& number, const std::string& time, const std::string& day,
                          const std::string& date, const std::string& text) {
  return test::memlet_bytes({number, time, day, date, text});
}

class NotifyRun {
 public:
  explicit NotifyRun(chr::local_seconds start, chr::seconds utc_offset = chr::seconds{0})
      : clock(start, utc_offset), runner(clock), stamps(clock), out(&stamps) {}

  // Writes the file as the program would leave it: the control record,
  // then the memlets.
  void write(const std::vector<std::string>& memlets, const std::string& path = "M.DAT") {
    std::vector<std::string> records{make_control_record("000099")};
    records.insert(records.end(), memlets.begin(), memlets.end());
    write_file(files, path, records);
  }
  // Stops notify (as SIGTERM) at the local time.
  void stop_at(chr::local_seconds when) {
    clock.at_local(when, [this] { signals.send('T'); });
  }
  int run(NotifyOptions options = {}, const std::string& path = "M.DAT", const std::string& watched = "") {
    std::string why;
    watch = watch_name(watched.empty() ? path : watched, why);
    if (!watch) throw std::runtime_error(why);
    NotifyWorld world{files, clock, *watch, signals, runner};
    return run_notify(world, options, path, out, err);
  }
  // The lines written, with their times.
  const std::vector<Stamped>& lines() const { return stamps.lines; }

  test::TempDir dir;
  PosixFileLayer files;
  test::TestClock clock;
  PipeSignals signals;
  RecordingRunner runner;
  std::unique_ptr<NameWatch> watch;
  StampedLines stamps;
  std::ostream out;
  std::ostringstream err;
};

}  // namespace gm::tool::testing
