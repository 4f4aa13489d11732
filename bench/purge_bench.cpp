// The purge over a synced memlet file: one walk over every memlet and one
// durable delete per purged memlet, so its cost grows linearly with the
// file. Peers in the same run: the walk alone (a purge that deletes
// nothing) and the durable deletes alone (by key, no walk).
//
// Files go to $GOMEMLET_BENCH_DIR (default /tmp); point it at /dev/shm to
// take the disk's fdatasync out of the figures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "bench_support.h"
#include "keyed_file/keyed_file.h"
#include "memlet_file/memlet_file.h"
#include "purge/purge.h"
#include "app/run_state.h"

namespace {

using namespace gm;

using bench::six_digits;

// count memlets; every second one (the odd numbers) is dated 01/01/86 and
// falls to a purge on 06/15/87, the others are dated 01/01/98.
void build_memlet_file(PosixFileLayer& files, const std::string& path, long count, bool old_odd) {
  std::remove(path.c_str());
  KeyedFile f(files, Durability::scratch);
  if (!f.open_output(path, memlet_key_length).ok()) throw std::runtime_error("open_output " + path);
  std::string control = "000000" + six_digits(count) + std::string(14, ' ') + "001 ";
  if (!f.write(control).ok()) throw std::runtime_error("control record");
  const std::string description = "Dentist at nine, then the car to the garage for its service";
  for (long n = 1; n <= count; ++n) {
    const bool old = old_odd && n % 2 == 1;
    std::string record = six_digits(n) + "09:30" + "    " + (old ? "010186" : "010198") + "     ";
    record += six_digits(static_cast<long>(description.size())).substr(3);
    record += description;
    if (!f.write(record).ok()) throw std::runtime_error("write");
  }
  f.close();
}

struct Run {
  // Every key is Enter: it accepts the offered purge date and ends any pause.
  bench::DiscardConsole console{Key::character(13)};
  bench::FixedClock clock{{1987, 6, 15}};
  bench::NullPrinter printer;
  PosixFileLayer files;
  RunState state{console, clock, printer, files};

  void open(const std::string& path) {
    if (!state.memlet_file.open_io(path, memlet_key_length).ok()) throw std::runtime_error("open_io");
    std::string control;
    (void)state.memlet_file.read(control_record_key, control);
    state.current_memlet.fill(' ');
  }
};

void run_purge(benchmark::State& st, bool deletes) {
  const long count = st.range(0);
  const std::string path = bench::bench_file("purge_bench.dat");
  PosixFileLayer files;
  long purged = 0;
  for (auto _ : st) {
    st.PauseTiming();
    build_memlet_file(files, path, count, deletes);
    Run run;
    run.open(path);
    st.ResumeTiming();
    purge_memlets(run.state);
    st.PauseTiming();
    run.state.memlet_file.close();
    st.ResumeTiming();
    purged += deletes ? count / 2 : 0;
  }
  st.SetComplexityN(count);
  st.counters["memlets"] = static_cast<double>(count);
  st.counters["per_memlet"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  std::remove(path.c_str());
}

// Half of the memlets are purged: one walk, count/2 synced deletes.
void BM_PurgeHalf(benchmark::State& st) { run_purge(st, true); }
// Nothing is purged: the walk alone.
void BM_PurgeWalkOnly(benchmark::State& st) { run_purge(st, false); }

// The same count/2 synced deletes by key, without a walk or a screen.
void BM_SyncedDeletesOnly(benchmark::State& st) {
  const long count = st.range(0);
  const std::string path = bench::bench_file("purge_bench.dat");
  PosixFileLayer files;
  for (auto _ : st) {
    st.PauseTiming();
    build_memlet_file(files, path, count, true);
    KeyedFile f(files, Durability::synced);
    if (!f.open_io(path, memlet_key_length).ok()) throw std::runtime_error("open_io");
    st.ResumeTiming();
    for (long n = 1; n <= count; n += 2) {
      if (!f.remove(six_digits(n)).ok()) throw std::runtime_error("remove");
    }
    st.PauseTiming();
    f.close();
    st.ResumeTiming();
  }
  st.SetComplexityN(count);
  std::remove(path.c_str());
}

BENCHMARK(BM_PurgeHalf)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_SyncedDeletesOnly)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Iterations(1)->Complexity(benchmark::oN);
BENCHMARK(BM_PurgeWalkOnly)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Iterations(3)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
