// The whole program (run_program, keys from a script, output discarded,
// a fixed clock) on memlet files of 10,000 to 100,000 memlets: start-up to
// the main screen, forward paging through every memlet, a 60-day listing to
// the printer, and a purge of half the memlets. Each is timed from the key
// that starts it to the key read after it (manual time), and fitted against
// the number of memlets: the growth must be linear or better. The lines at
// the end give each one's time per memlet at 100,000 over that at 10,000,
// round by round ($GOMEMLET_BENCH_ROUNDS, default 3).
//
// Files go to $GOMEMLET_BENCH_DIR (default /tmp); point it at /dev/shm to
// take the disk's fdatasync out of the purge's figures.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "keyed_file/keyed_file.h"
#include "records/memlet_record.h"
#include "app/run_state.h"
#include "app/start_up.h"

namespace {

using namespace gm;
using Clock = std::chrono::steady_clock;

// Keys from a script; each read is timed, so a benchmark can take the time
// between two keys. Output is counted and dropped.
class ScriptConsole : public Console {
 public:
  void type(std::string_view text) {
    for (char c : text) keys_.push_back(Key::character(static_cast<unsigned char>(c)));
  }
  void press(Key k, long times = 1) {
    for (long i = 0; i < times; ++i) keys_.push_back(k);
  }
  void write(std::string_view bytes) override { written += bytes.size(); }
  Key read_key() override {
    reads.push_back(Clock::now());
    if (keys_.empty()) return Key::end();
    const Key k = keys_.front();
    keys_.pop_front();
    return k;
  }
  void set_raw(bool) override {}
  bool all_used() const { return keys_.empty(); }

  std::vector<Clock::time_point> reads;  // when each key was asked for
  std::size_t written = 0;

 private:
  std::deque<Key> keys_;
};

constexpr const char* kFile = "SCALE.DAT";

// count memlets with varied fields. Odd numbers are dated in 86 to 91 and
// fall to a purge up to 12/31/91; even numbers are dated in 92 to 98. One in
// twenty-five even ones recurs (every Monday, or the 15th of every month).
void build_memlet_file(long count) {
  std::filesystem::remove(kFile);
  PosixFileLayer files;
  KeyedFile f(files, Durability::scratch);
  if (!f.open_output(kFile, memlet_key_length).ok()) throw std::runtime_error("open_output");
  if (!f.write("000000" + bench::six_digits(count) + std::string(14, ' ') + "001 ").ok())
    throw std::runtime_error("control record");
  static const char* words[] = {"Dentist at nine", "call the garage", "pay the rent",
                                "Ann's birthday: buy a card", "team meeting, room 4"};
  char buf[64];
  for (long n = 1; n <= count; ++n) {
    const int year = n % 2 == 1 ? 86 + static_cast<int>(n % 6) : 92 + static_cast<int>(n % 7);
    std::string record = bench::six_digits(n);
    record += n % 3 == 0 ? "     " : (std::snprintf(buf, sizeof buf, "%02ld:%02ld", n % 24, n % 60), buf);
    if (n % 50 == 0) {
      record += "MON^^^^^^^";
    } else if (n % 50 == 26) {
      record += "    ^^15^^";
    } else {
      std::snprintf(buf, sizeof buf, "    %02ld%02ld%02d", 1 + n % 12, 1 + n % 28, year);
      record += buf;
    }
    record += "     ";
    std::string description = words[n % 5];
    if (n % 7 == 0) description += std::string(50 - description.size(), ' ') + "second line";
    std::snprintf(buf, sizeof buf, "%03zu", description.size());
    record += buf;
    record += description;
    if (!f.write(record).ok()) throw std::runtime_error("write");
  }
  f.close();
}

struct Run {
  ScriptConsole console;
  bench::FixedClock clock{{1990, 1, 1}};
  bench::NullPrinter printer;
  PosixFileLayer files;
  RunState state{console, clock, printer, files};
};

// Every benchmark runs in the bench directory with a file of st.range(0)
// memlets, built once per size (the purge builds it afresh each time).
class BenchDir {
 public:
  BenchDir() {
    std::filesystem::create_directories(bench::bench_file("gomemlet_scale_bench"));
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(bench::bench_file("gomemlet_scale_bench"));
  }
  ~BenchDir() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

long built_count = -1;
void ensure_file(long count) {
  if (built_count == count) return;
  build_memlet_file(count);
  built_count = count;
}

std::string padded_name() {
  std::string n = kFile;
  n.resize(30, ' ');  // fills the prompt's field
  return n;
}

// Runs the program over the keys; the time from read `from` to read `to`.
double run_and_time(Run& run, std::size_t from, std::size_t to) {
  if (run_program(run.state) != 0) throw std::runtime_error("exit code");
  if (!run.console.all_used()) throw std::runtime_error("keys left over: the script went astray");
  const auto& r = run.console.reads;
  if (to >= r.size()) throw std::runtime_error("too few key reads");
  return std::chrono::duration<double>(r[to] - r[from]).count();
}

void finish(benchmark::State& st, long count) {
  st.SetComplexityN(count);
  st.counters["memlets"] = static_cast<double>(count);
  // Seconds per memlet (shown with an SI prefix: u is microseconds); flat
  // across the sizes when the growth is linear.
  st.counters["per_memlet"] = benchmark::Counter(
      static_cast<double>(count),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// From the key that accepts the file name to the first key the main
// screen asks for: opening the file, the control record, the paint.
void BM_StartUpToMainScreen(benchmark::State& st) {
  const long count = st.range(0);
  BenchDir dir;
  ensure_file(count);
  for (auto _ : st) {
    Run run;
    run.console.type(padded_name());  // 30 keys; the 30th ends the entry
    run.console.type("E");
    st.SetIterationTime(run_and_time(run, 29, 30));
  }
  finish(st, count);
}

// F, then Enter (which repeats F) through every memlet to the end of the
// file.
void BM_PageForwardThroughAll(benchmark::State& st) {
  const long count = st.range(0);
  BenchDir dir;
  ensure_file(count);
  for (auto _ : st) {
    Run run;
    run.console.type(padded_name());
    run.console.type("F");
    run.console.press(Key::character(13), count);  // the last one finds the end
    run.console.type("E");
    const std::size_t first = 30;
    st.SetIterationTime(run_and_time(run, first, first + static_cast<std::size_t>(count) + 1));
  }
  finish(st, count);
}

// L, 01/01/90 to 03/01/90 (60 days), to the printer: the walk over every
// memlet against 60 days, the work file, and the printed report.
void BM_Listing60Days(benchmark::State& st) {
  const long count = st.range(0);
  BenchDir dir;
  ensure_file(count);
  long lines = 0;
  for (auto _ : st) {
    Run run;
    run.console.type(padded_name());
    run.console.type("L010190030190P");  // both dates fill their fields; P fills its own
    run.console.type("E");
    st.SetIterationTime(run_and_time(run, 30, 31 + 13));
    lines = run.printer.lines;
  }
  st.counters["printed_lines"] = static_cast<double>(lines);
  finish(st, count);
}

// P, 12/31/91: one walk, and half of the memlets deleted, each delete
// synced.
void BM_PurgeHalf(benchmark::State& st) {
  const long count = st.range(0);
  BenchDir dir;
  for (auto _ : st) {
    build_memlet_file(count);  // outside the timed keys
    built_count = -1;
    Run run;
    run.console.type(padded_name());
    run.console.type("P123191");
    run.console.type("E");
    st.SetIterationTime(run_and_time(run, 30, 37));
    std::string record;
    PosixFileLayer files;
    KeyedFile check(files, Durability::scratch);
    if (!check.open_input(kFile, memlet_key_length).ok() ||
        check.record_count() != static_cast<std::size_t>(count - (count + 1) / 2 + 1))
      throw std::runtime_error("the purge did not delete half");
  }
  finish(st, count);
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(30000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)
      ->Complexity(benchmark::oN);
}

// One round: every action at every size.
void register_round() {
  auto add = [](const char* name, void (*fn)(benchmark::State&), int iterations) {
    benchmark::RegisterBenchmark(name, fn)->Apply(sizes)->Iterations(iterations);
  };
  add("BM_StartUpToMainScreen", BM_StartUpToMainScreen, 5);
  add("BM_PageForwardThroughAll", BM_PageForwardThroughAll, 2);
  add("BM_Listing60Days", BM_Listing60Days, 2);
  add("BM_PurgeHalf", BM_PurgeHalf, 1);
}

}  // namespace

int main(int argc, char** argv) {
  bench::register_rounds(3, register_round);
  bench::TargetReporter reporter;
  bench::run_benchmarks(argc, argv, reporter);
  // The time per memlet at the largest size over that at the smallest: 1 or
  // less when the growth is linear or better.
  for (const auto& [what, name] : {std::pair{"start-up", "BM_StartUpToMainScreen"},
                                   std::pair{"forward paging through all", "BM_PageForwardThroughAll"},
                                   std::pair{"60-day listing", "BM_Listing60Days"},
                                   std::pair{"purge of half", "BM_PurgeHalf"}}) {
    reporter.no_target(std::string(what) + ", time per memlet, 100,000 memlets / 10,000 memlets",
                       bench::per_round({reporter.times[std::string(name) + "/100000"],
                                         reporter.times[std::string(name) + "/10000"]},
                                        [](const bench::Series& t) { return t[0] / 100000 / (t[1] / 10000); }));
  }
  return reporter.exit_code();
}
