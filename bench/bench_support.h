#pragma once
// What the benchmarks share: stand-ins for the world outside the program
// (they measure the program's work, not a terminal, a clock or a printer),
// and the one reporter that holds the figures against their targets.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/printer.h"

namespace gm::bench {

// Swallows all output; every key read gets the same answer.
class DiscardConsole : public Console {
 public:
  explicit DiscardConsole(Key answer) : answer_(answer) {}
  void write(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }
  Key read_key() override { return answer_; }
  void set_raw(bool) override {}

 private:
  Key answer_;
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(CalendarDate date) : date_(date) {}
  CalendarDate today() override { return date_; }

 private:
  CalendarDate date_;
};

// Prints nowhere; counts the lines.
class NullPrinter : public Printer {
 public:
  bool open() override { return true; }
  void close() override {}
  void print_after_advancing(int, std::string_view) override { ++lines; }
  void print_at_new_page(std::string_view) override { ++lines; }
  long lines = 0;
};

// n as a six-digit memlet number (its low six digits).
inline std::string six_digits(long n) {
  char out[24];
  std::snprintf(out, sizeof out, "%06ld", n % 1000000);
  return out;
}

// A file name in $GOMEMLET_BENCH_DIR (default /tmp); point it at /dev/shm to
// take the disk's fdatasync out of the figures.
inline std::string bench_file(std::string_view name) {
  const char* dir = std::getenv("GOMEMLET_BENCH_DIR");
  return std::string(dir ? dir : "/tmp") + "/" + std::string(name);
}

// How many rounds each benchmark runs: $GOMEMLET_BENCH_ROUNDS, else the
// bench's own number.
inline int rounds(int fallback) {
  const char* v = std::getenv("GOMEMLET_BENCH_ROUNDS");
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

// Registers a round of benchmarks once per round, round after round.
inline void register_rounds(int fallback, const std::function<void()>& register_round) {
  for (int round = 0; round < rounds(fallback); ++round) register_round();
}

using Series = std::vector<double>;  // one figure per round

// Per round, f of the given series' figures of that round (f(t) gets
// t[0], t[1], ... in the order given), for each round in which every one
// of them has a figure.
inline Series per_round(std::initializer_list<std::reference_wrapper<const Series>> series,
                        const std::function<double(const Series&)>& f) {
  std::size_t n = SIZE_MAX;
  for (const Series& s : series) n = std::min(n, s.size());
  Series out;
  for (std::size_t round = 0; round < (series.size() ? n : 0); ++round) {
    Series t;
    for (const Series& s : series) t.push_back(s[round]);
    if (std::none_of(t.begin(), t.end(), [](double v) { return std::isnan(v); })) out.push_back(f(t));
  }
  return out;
}

// Per round, a's figure over b's.
inline Series ratios(const Series& a, const Series& b) {
  return per_round({a, b}, [](const Series& t) { return t[0] / t[1]; });
}

// The console's report of every run, each benchmark's time round by round,
// and the target lines made of them at the end. A benchmark is named by its
// function and its arguments ("BM_Agenda/1"), and its n-th run is its round
// n: a bench registers its benchmarks once per round, round after round, so
// that the peers of a target run side by side, close together in time.
//
// A target is the median over the rounds of a figure taken round by round
// (most often the ratio of a benchmark to its peer of the same round), with
// the minimum beside it. One whose benchmarks did not run says "not run";
// unless --benchmark_filter chose what to run, that fails the run too, so
// that a renamed benchmark cannot pass unseen.
class TargetReporter : public benchmark::ConsoleReporter {
 public:
  // Exit codes: a target missed, a target not run.
  static constexpr int missed = 2, not_run = 3;

  // In colour on a terminal only, as the library's own reporter.
  TargetReporter() : ConsoleReporter(::isatty(1) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      const std::string& args = r.run_name.args;
      // Seconds per iteration (the manual time, for a benchmark that keeps its own).
      const std::string name = r.run_name.function_name + (args.empty() ? "" : "/" + args);
      times[name].push_back(
          r.error_occurred || r.iterations == 0 ? NAN : r.real_accumulated_time / static_cast<double>(r.iterations));
      for (const auto& [counter, value] : r.counters)
        counters[name][counter].push_back(r.error_occurred ? NAN : value.value);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Per round, a's time over b's.
  Series ratio(const std::string& a, const std::string& b) { return ratios(times[a], times[b]); }
  // A benchmark's counter, round by round (empty when it did not run).
  Series counter(const std::string& benchmark, const std::string& name) { return counters[benchmark][name]; }

  void at_most(const std::string& what, const Series& figures, double limit) {
    target(what, figures, "at most", limit, median(figures) <= limit);
  }
  void at_least(const std::string& what, const Series& figures, double limit) {
    target(what, figures, "at least", limit, median(figures) >= limit);
  }
  // A figure shown beside the targets, held against nothing.
  void no_target(const std::string& what, const Series& figures) {
    if (figures.empty()) {
      say("(no target) %s: not run\n", what.c_str());
    } else {
      say("(no target) %s = %.2f   [min %.2f of %zu rounds]\n", what.c_str(), median(figures),
          *std::min_element(figures.begin(), figures.end()), figures.size());
    }
  }
  // 0 when every target was met (or, with a filter, not run).
  int exit_code() const { return exit_code_; }

  // Seconds per iteration of each benchmark, round by round; NaN for a round
  // in which it failed.
  std::map<std::string, Series> times;
  // The counters each benchmark set, round by round.
  std::map<std::string, std::map<std::string, Series>> counters;

 private:
  static double median(Series v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  void target(const std::string& what, const Series& figures, const char* bound, double limit, bool met) {
    if (figures.empty()) {
      say("%s (%s %g): not run\n", what.c_str(), bound, limit);
      if (benchmark::GetBenchmarkFilter().empty()) exit_code_ = std::max(exit_code_, not_run);
      return;
    }
    say("%s = %.2f (%s %g): %s   [min %.2f of %zu rounds]\n", what.c_str(), median(figures), bound, limit,
        met ? "ok" : "MISSED", *std::min_element(figures.begin(), figures.end()), figures.size());
    if (!met) exit_code_ = std::max(exit_code_, missed);
  }
  // The lines go where the console's report goes, after it.
  template <class... Args>
  void say(const char* format, Args... args) {
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    GetOutputStream() << line << std::flush;
  }

  int exit_code_ = 0;
};

// Runs the registered benchmarks, as the command line chooses, into reporter.
inline void run_benchmarks(int argc, char** argv, TargetReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}

}  // namespace gm::bench
