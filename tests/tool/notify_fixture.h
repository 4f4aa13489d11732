#pragma once
// notify on the test clock: a memlet file in a fresh directory, the real
// watch on its name, signals through a pipe, a runner that only records,
// and every line written with the local time at which it came.
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "keyed_file/keyed_file.h"
#include "support/fakes.h"
#include "support/notify_stand_ins.h"
#include "support/test_clock.h"
#include "support/test_run.h"
#include "tool/memlet_check.h"
#include "tool/notify_loop.h"
#include "support/tool_files.h"

namespace gm::tool::testing {

namespace chr = std::chrono;
using test::PipeSignals;
using test::RecordingRunner;
using test::local_text;

// The local time a line came at and the line: "2027-01-15 09:30:00".
struct Stamped {
  std::string at;
  std::string line;
  bool operator==(const Stamped&) const = default;
};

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
  void write(const std::vector<std::string>& memlets, const std::string& path = "M.DAT",
             Century century = Century::c19) {
    std::vector<std::string> records{make_control_record("000099", century)};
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
