// The purge over a synced memlet file: one walk over every memlet, its
// deletes staged in one batch and committed with one fdatasync (and the
// compaction that a file half purged then gets). Its cost grows linearly
// with the file.
//
// The target: half of 100,000 memlets purged on a real disk takes at most
// 1.5 times the same purge on tmpfs plus one fdatasync of what the purge
// writes. Peers in the same run, round by round: the purge on tmpfs, one
// fdatasync on the disk of a write of the purge's size, the walk alone (a
// purge that deletes nothing), and synced deletes one by one (the purge as
// it was, at 10,000 memlets only: one sync each).
//
// The disk's files go to $GOMEMLET_BENCH_DIR (default /var/tmp), which must
// not be tmpfs; the tmpfs ones to /dev/shm.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "keyed_file/keyed_file.h"
#include "memlet_file/memlet_file.h"
#include "purge/purge.h"
#include "app/run_state.h"

namespace {

using namespace gm;

using bench::six_digits;

constexpr long kTargetCount = 100000;
constexpr int kRounds = 5;
constexpr double kTarget = 1.5;

std::string disk_dir() {
  const char* dir = std::getenv("GOMEMLET_BENCH_DIR");
  return dir ? dir : "/var/tmp";
}
const std::string kTmpfsDir = "/dev/shm";

bool is_tmpfs(const std::string& dir) {
  struct statfs fs {};
  return ::statfs(dir.c_str(), &fs) == 0 && fs.f_type == TMPFS_MAGIC;
}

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
  // The file is on the disk before the purge starts: its sync is not the
  // purge's.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) throw std::runtime_error("fsync " + path);
  ::close(fd);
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

void run_purge(benchmark::State& st, const std::string& dir, bool deletes) {
  const long count = st.range(0);
  const std::string path = dir + "/purge_bench.dat";
  PosixFileLayer files;
  for (auto _ : st) {
    st.PauseTiming();
    build_memlet_file(files, path, count, deletes);
    Run run;
    run.open(path);
    st.ResumeTiming();
    purge_memlets(run.state);
    st.PauseTiming();
    const std::size_t left = run.state.memlet_file.record_count();
    run.state.memlet_file.close();
    if (left != static_cast<std::size_t>(deletes ? count / 2 + 1 : count + 1))
      st.SkipWithError("the purge left the wrong number of records");
    st.ResumeTiming();
  }
  st.SetComplexityN(count);
  st.counters["memlets"] = static_cast<double>(count);
  st.counters["per_memlet"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  std::remove(path.c_str());
}

// Half of the memlets are purged, on the disk.
void BM_PurgeHalf(benchmark::State& st) { run_purge(st, disk_dir(), true); }
// The same purge on tmpfs, where a sync costs nothing.
void BM_PurgeHalfTmpfs(benchmark::State& st) {
  if (!is_tmpfs(kTmpfsDir)) {
    st.SkipWithError("/dev/shm is not tmpfs");
    return;
  }
  run_purge(st, kTmpfsDir, true);
}
// Nothing is purged: the walk alone, on the disk.
void BM_PurgeWalkOnly(benchmark::State& st) { run_purge(st, disk_dir(), false); }

// One fdatasync on the disk of what a purge of count/2 memlets appends: a
// file of the memlet file's size grows by the purge's group (a delete entry
// of 14 bytes per memlet) and is synced. Only the sync is timed.
void BM_OneFdatasync(benchmark::State& st) {
  const long count = st.range(0);
  const std::string path = disk_dir() + "/purge_bench.sync";
  const std::string file(static_cast<std::size_t>(count) * 100, 'm');
  const std::string group(static_cast<std::size_t>(count / 2) * 14 + 16, 'd');
  for (auto _ : st) {
    st.PauseTiming();
    std::remove(path.c_str());
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::pwrite(fd, file.data(), file.size(), 0) != static_cast<ssize_t>(file.size()) ||
        ::fsync(fd) != 0 ||
        ::pwrite(fd, group.data(), group.size(), static_cast<off_t>(file.size())) !=
            static_cast<ssize_t>(group.size()))
      throw std::runtime_error("sync file");
    st.ResumeTiming();
    if (::fdatasync(fd) != 0) throw std::runtime_error("fdatasync");
    st.PauseTiming();
    ::close(fd);
    st.ResumeTiming();
  }
  std::remove(path.c_str());
}

// The purge as it was: count/2 synced deletes by key, one sync each.
void BM_SyncedDeletesOneByOne(benchmark::State& st) {
  const long count = st.range(0);
  const std::string path = disk_dir() + "/purge_bench.dat";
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

// The three figures of the target, round after round, side by side.
void target_trio(benchmark::internal::Benchmark* b) {
  b->Arg(kTargetCount)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRounds);
}

BENCHMARK(BM_PurgeHalf)->Apply(target_trio);
BENCHMARK(BM_PurgeHalfTmpfs)->Apply(target_trio);
BENCHMARK(BM_OneFdatasync)->Apply(target_trio);
BENCHMARK(BM_PurgeHalf)->Arg(10000)->Arg(30000)->Arg(300000)->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PurgeWalkOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SyncedDeletesOneByOne)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Keeps the time of each run, round by round, for the target at the end.
class RoundReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
        times[r.run_name.function_name + "/" + r.run_name.args].push_back(r.GetAdjustedRealTime());
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, std::vector<double>> times;
};

}  // namespace

int main(int argc, char** argv) {
  if (is_tmpfs(disk_dir())) {
    std::printf("%s is tmpfs: set GOMEMLET_BENCH_DIR to a directory on a real disk\n",
                disk_dir().c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  RoundReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const std::string n = "/" + std::to_string(kTargetCount);
  const auto& disk = reporter.times["BM_PurgeHalf" + n];
  const auto& tmpfs = reporter.times["BM_PurgeHalfTmpfs" + n];
  const auto& sync = reporter.times["BM_OneFdatasync" + n];
  const std::size_t rounds = std::min({disk.size(), tmpfs.size(), sync.size()});
  if (rounds == 0) return 0;  // the target's benchmarks were filtered out
  std::vector<double> ratios;
  for (std::size_t i = 0; i < rounds; ++i) {
    ratios.push_back(disk[i] / (tmpfs[i] + sync[i]));
    std::printf("round %zu: on disk %.1f ms, on tmpfs %.1f ms, one fdatasync %.1f ms: %.2f\n", i + 1,
                disk[i], tmpfs[i], sync[i], ratios.back());
  }
  std::vector<double> sorted = ratios;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  std::printf("purge of half of %ld on disk / (on tmpfs + one fdatasync) = %.2f (at most %.1f): %s"
              "  [min %.2f, median %.2f of %zu rounds, disk dir %s]\n",
              kTargetCount, median, kTarget, median <= kTarget ? "ok" : "TOO SLOW", sorted.front(),
              median, rounds, disk_dir().c_str());
  return median <= kTarget ? 0 : 2;
}
