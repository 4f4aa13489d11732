// The purge over a synced memlet file: one walk over every memlet, its
// deletes staged in one batch and committed with one fdatasync (and the
// compaction that a file half purged then gets). Its cost grows linearly
// with the file.
//
// The target: half of 100,000 memlets purged on a real disk takes at most
// 1.5 times the same purge on tmpfs plus one fdatasync of what the purge
// writes. Peers in the same run, round by round ($GOMEMLET_BENCH_ROUNDS,
// default 5): the purge on tmpfs and one fdatasync on the disk of a write of
// the purge's size. Once each: the walk alone (a purge that deletes
// nothing), and synced deletes one by one (the purge as it was, at 10,000
// memlets only: one sync each).
//
// The disk's files go to $GOMEMLET_BENCH_DIR (default /var/tmp), which must
// not be tmpfs; the tmpfs ones to /dev/shm.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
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
    if (!state.memlet.memlet_file.open_io(path, memlet_key_length).ok()) throw std::runtime_error("open_io");
    std::string control;
    (void)state.memlet.memlet_file.read(control_record_key, control);
    state.memlet.current_memlet.fill(' ');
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
    const std::size_t left = run.state.memlet.memlet_file.record_count();
    run.state.memlet.memlet_file.close();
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

// One round of the target's three figures, side by side.
void register_round() {
  using Function = void (*)(benchmark::State&);
  for (auto [name, fn] : {std::pair<const char*, Function>{"BM_PurgeHalf", BM_PurgeHalf},
                          std::pair<const char*, Function>{"BM_PurgeHalfTmpfs", BM_PurgeHalfTmpfs},
                          std::pair<const char*, Function>{"BM_OneFdatasync", BM_OneFdatasync}})
    benchmark::RegisterBenchmark(name, fn)->Arg(kTargetCount)->Unit(benchmark::kMillisecond)->Iterations(1);
}

// How the cost grows, and the peers without a target, once each.
void register_the_rest() {
  benchmark::RegisterBenchmark("BM_PurgeHalf", BM_PurgeHalf)
      ->Arg(10000)->Arg(30000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(1);
  benchmark::RegisterBenchmark("BM_PurgeWalkOnly", BM_PurgeWalkOnly)
      ->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
  benchmark::RegisterBenchmark("BM_SyncedDeletesOneByOne", BM_SyncedDeletesOneByOne)
      ->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (is_tmpfs(disk_dir())) {
    std::printf("%s is tmpfs: set GOMEMLET_BENCH_DIR to a directory on a real disk\n",
                disk_dir().c_str());
    return 1;
  }
  bench::register_rounds(5, register_round);
  register_the_rest();
  bench::TargetReporter reporter;
  bench::run_benchmarks(argc, argv, reporter);

  const std::string n = "/" + std::to_string(kTargetCount);
  std::printf("(disk dir %s)\n", disk_dir().c_str());
  reporter.at_most("purge of half of " + std::to_string(kTargetCount) + " on disk / (on tmpfs + one fdatasync)",
                   bench::per_round({reporter.times["BM_PurgeHalf" + n], reporter.times["BM_PurgeHalfTmpfs" + n],
                                     reporter.times["BM_OneFdatasync" + n]},
                                    [](const bench::Series& t) { return t[0] / (t[1] + t[2]); }),
                   kTarget);
  return reporter.exit_code();
}
