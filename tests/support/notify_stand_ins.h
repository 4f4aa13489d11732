/*
 * Lets a test play both sides of notify. A byte written with send makes the descriptor from fd
 * readable, and take turns that byte into a signal. Run requests land in the public runs vector,
 * in the order of the calls, as local time text and argv. No program is started, so the runner has
 * no descriptors to watch and no report to announce.
 */
#pragma once
// Stand-ins for what notify needs from outside besides the clock, for the
// tests and the benchmarks: signals through a pipe, and a runner that only
// records what it was asked to run.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tool/notify_world.h"

namespace gm::test {

namespace chr = std::chrono;

// "2027-01-15 09:30:00".
inline std::string local_text(chr::local_seconds t) {
  // Rounds down, not towards zero, so the time of day is not negative before 1970 either.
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

class PipeSignals : public tool::NotifySignals {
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
    // The pipe is non-blocking, so an empty one gives none at once. Each call takes one byte: two
    // sends need two calls.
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

class RecordingRunner : public tool::ProgramRunner {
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
  // Held by reference: the clock must outlive the runner.
  WatchClock& clock_;
};

}  // namespace gm::test
