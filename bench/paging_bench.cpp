// Paging through the memlet file: forward page over 100,000 memlets and back
// page across a gap of 100,000 unused numbers, side by side with the bare
// keyed-file loops they are built on. Each step of an action should cost one
// keyed-file read plus a constant amount of screen work, whatever the size of
// the file: the lines at the end show it, round by round
// ($GOMEMLET_BENCH_ROUNDS, default 3), against no target.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "bench_support.h"
#include "keyed_file/keyed_file.h"
#include "memlets/inquiry.h"
#include "memlet_file/memlet_file.h"
#include "memlet_file/record_display.h"
#include "app/run_state.h"

namespace {

using namespace gm;

using bench::six_digits;

std::string memlet(long n) {
  // 29 fixed characters and a two-line description.
  std::string desc = "Things to do number " + six_digits(n) + std::string(40, ' ') + "second line";
  std::string r = six_digits(n) + "09:05" + "MON2" + "^^15^^" + "     ";
  char len[4];
  std::snprintf(len, sizeof len, "%03zu", desc.size());
  return r + len + desc;
}

// The memlet files, built once per run in a directory of their own.
class Files {
 public:
  static Files& get() {
    static Files files;
    return files;
  }
  ~Files() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Memlets 1 to count.
  std::string dense(long count) {
    const std::string name = dir_ + "/dense" + std::to_string(count);
    if (!built_[name]) {
      build(name, 1, count, 1);
      built_[name] = true;
    }
    return name;
  }
  // Memlets 1 and gap + 2: the numbers between are unused.
  std::string gap(long gap) {
    const std::string name = dir_ + "/gap" + std::to_string(gap);
    if (!built_[name]) {
      build(name, 1, gap + 2, gap + 1);
      built_[name] = true;
    }
    return name;
  }
  PosixFileLayer layer;

 private:
  Files() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "gomemlet-bench-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
    dir_ = tmpl;
  }
  void build(const std::string& name, long first, long last, long step) {
    KeyedFile f(layer, Durability::scratch);
    if (!f.open_output(name, memlet_key_length).ok()) throw std::runtime_error("open_output");
    const std::string control = "000000" + six_digits(last) + std::string(14, ' ') + "001 ";
    if (!f.write(control).ok()) throw std::runtime_error("write control");
    for (long n = first; n <= last; n += step)
      if (!f.write(memlet(n)).ok()) throw std::runtime_error("write " + six_digits(n));
    f.close();
  }
  std::string dir_;
  std::map<std::string, bool> built_;
};

// One run's state with the memlet file open, as start-up leaves it.
struct Run {
  explicit Run(const std::string& path)
      : state(console, clock, printer, Files::get().layer) {
    if (!state.memlet.memlet_file.open_io(path, memlet_key_length).ok()) throw std::runtime_error("open_io");
    state.memlet.current_memlet.memlet_number.assign("000000");
    if (!read_memlet(state).ok()) throw std::runtime_error("control record");
    state.memlet.current_memlet.fill(' ');
  }
  ~Run() { state.memlet.memlet_file.close(); }
  bench::DiscardConsole console{Key::end()};
  bench::FixedClock clock{{1987, 6, 15}};
  bench::NullPrinter printer;
  RunState state;
};

// F, again and again; at the end of the file the walk starts over, as after
// a listing.
void BM_PageForward(benchmark::State& bench) {
  Run run(Files::get().dense(bench.range(0)));
  RunState& s = run.state;
  for (auto _ : bench) {
    page_forward(s);
    if (s.memlet.end_of_file_flag == 'Y') {
      s.memlet.current_memlet.memlet_number.assign("000000");
      (void)start_memlet_greater(s);
    }
  }
  bench.SetItemsProcessed(bench.iterations());
}

void BM_BareReadNext(benchmark::State& bench) {
  KeyedFile f(Files::get().layer, Durability::scratch);
  if (!f.open_input(Files::get().dense(bench.range(0)), memlet_key_length).ok())
    throw std::runtime_error("open_input");
  std::string record;
  for (auto _ : bench) {
    if (!f.read_next(record).ok()) (void)f.start_greater("000000");
    benchmark::DoNotOptimize(record.data());
  }
  f.close();
  bench.SetItemsProcessed(bench.iterations());
}

// The screen work of one page: the number and the memlet written out.
void BM_ShowMemletAlone(benchmark::State& bench) {
  Run run(Files::get().dense(1000));
  RunState& s = run.state;
  s.memlet.current_memlet.load(memlet(7));
  for (auto _ : bench) {
    show_memlet_number(s, s.memlet.current_memlet.memlet_number.view());
    show_memlet(s);
  }
  bench.SetItemsProcessed(bench.iterations());
}

// One B from memlet gap + 2: a read by number for every unused number below
// it, then memlet 1 is found and shown.
void BM_PageBackAcrossGap(benchmark::State& bench) {
  const long gap = bench.range(0);
  Run run(Files::get().gap(gap));
  RunState& s = run.state;
  const std::string top = six_digits(gap + 2);
  for (auto _ : bench) {
    s.memlet.current_memlet.memlet_number.assign(top);
    page_back(s);
    if (s.memlet.current_memlet.memlet_number.view() != "000001") throw std::logic_error("back page");
  }
  bench.SetItemsProcessed(bench.iterations() * (gap + 1));
}

// The same reads by key, with nothing around them.
void BM_BareReadByKeyAcrossGap(benchmark::State& bench) {
  const long gap = bench.range(0);
  KeyedFile f(Files::get().layer, Durability::scratch);
  if (!f.open_input(Files::get().gap(gap), memlet_key_length).ok()) throw std::runtime_error("open_input");
  const Field<6> top(six_digits(gap + 2));
  std::string record;
  for (auto _ : bench) {
    Field<6> key = top;
    do subtract_one(key);
    while (!f.read(key.view(), record).ok());
    benchmark::DoNotOptimize(record.data());
  }
  f.close();
  bench.SetItemsProcessed(bench.iterations() * (gap + 1));
}

// One round: each action beside the bare keyed-file loop it is built on.
void register_round() {
  auto add = [](const char* name, void (*fn)(benchmark::State&)) { return benchmark::RegisterBenchmark(name, fn); };
  add("BM_PageForward", BM_PageForward)->Arg(1000)->Arg(100000);
  add("BM_BareReadNext", BM_BareReadNext)->Arg(1000)->Arg(100000);
  add("BM_ShowMemletAlone", BM_ShowMemletAlone);
  add("BM_PageBackAcrossGap", BM_PageBackAcrossGap)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
  add("BM_BareReadByKeyAcrossGap", BM_BareReadByKeyAcrossGap)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  bench::register_rounds(3, register_round);
  bench::TargetReporter reporter;
  bench::run_benchmarks(argc, argv, reporter);
  // A page costs one read and the same screen work at any size of the file.
  reporter.no_target("forward page / bare read-next, 100,000 memlets",
                     reporter.ratio("BM_PageForward/100000", "BM_BareReadNext/100000"));
  reporter.no_target("forward page, 100,000 memlets / 1,000 memlets",
                     reporter.ratio("BM_PageForward/100000", "BM_PageForward/1000"));
  reporter.no_target("back page across a gap / bare reads by key across it, 100,000 numbers",
                     reporter.ratio("BM_PageBackAcrossGap/100000", "BM_BareReadByKeyAcrossGap/100000"));
  reporter.no_target("back page per number across the gap, 100,000 numbers / 1,000 numbers",
                     bench::per_round({reporter.times["BM_PageBackAcrossGap/100000"],
                                       reporter.times["BM_PageBackAcrossGap/1000"]},
                                      [](const bench::Series& t) { return t[0] / 100001 / (t[1] / 1001); }));
  return reporter.exit_code();
}
