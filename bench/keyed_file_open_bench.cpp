// Opening a keyed file against reading its bytes once, sequentially, into
// memory new to the process, in the same run: files of 100,000 records of 30 to 429 bytes (6-byte keys)
// written in random key order, in key order, and compacted then changed, and
// files of 10,000 and 999,999 records for how the cost grows. Peak memory
// while opening is measured in a fresh process. The reads and opens run
// side by side, round after round ($GOMEMLET_BENCH_ROUNDS, default 7). Ends
// with one line per target.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "keyed_file/keyed_file.h"

namespace {

using gm::bench::ratios;
using gm::bench::Series;

std::string& bench_dir() {
  static std::string d;
  return d;
}

std::string path_of(const std::string& name) { return bench_dir() + "/" + name + ".kf"; }

std::string record(std::mt19937& rng, int number) {
  std::string r = gm::bench::six_digits(number);
  const std::size_t len = 30 + rng() % 400;
  while (r.size() < len) r += static_cast<char>(' ' + rng() % 95);
  return r;
}

enum class Order { random, key, compacted_then_changed };

// n records with keys 1..n written in the given order; the last kind is
// compacted (written in key order) and then has a tenth of its records
// replaced, a twentieth deleted and a twentieth added, in random order.
void make_file(const std::string& name, int n, Order order) {
  std::mt19937 rng(42);
  std::vector<int> numbers(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) numbers[static_cast<std::size_t>(i)] = i + 1;
  if (order == Order::random) std::shuffle(numbers.begin(), numbers.end(), rng);
  gm::PosixFileLayer files;
  gm::KeyedFile f(files, gm::Durability::scratch);
  if (!f.open_output(path_of(name), 6).ok()) std::abort();
  for (int k : numbers)
    if (!f.write(record(rng, k)).ok()) std::abort();
  if (order == Order::compacted_then_changed) {
    std::vector<int> picked(numbers);
    std::shuffle(picked.begin(), picked.end(), rng);
    const std::size_t tenth = picked.size() / 10, twentieth = picked.size() / 20;
    for (std::size_t i = 0; i < tenth; ++i) f.replace(record(rng, picked[i]));
    for (std::size_t i = tenth; i < tenth + twentieth; ++i) f.remove(gm::bench::six_digits(picked[i]));
    for (std::size_t i = 0; i < twentieth; ++i) f.write(record(rng, n + 1 + static_cast<int>(i)));
  }
  if (!f.close().ok()) std::abort();
}

std::size_t file_bytes(const std::string& name) {
  return static_cast<std::size_t>(std::filesystem::file_size(path_of(name)));
}

// Reading the file's bytes once, sequentially: the yardstick of how the
// open's cost grows with the file. It reads with read() in 1 MiB pieces
// into one buffer reused for every piece and every iteration, so its bytes
// land in memory already present and in the processor's cache; an open must
// also hold them in memory new to it.
void BM_ReadBytes(benchmark::State& state, const std::string& name) {
  const std::string path = path_of(name);
  std::vector<char> buf(1 << 20);
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDONLY);
    std::size_t n = 0;
    ssize_t r;
    while ((r = ::read(fd, buf.data(), buf.size())) > 0) n += static_cast<std::size_t>(r);
    ::close(fd);
    benchmark::DoNotOptimize(n);
  }
}

// Memory the open file holds beyond its records' bytes, per record, round
// by round.
std::map<std::string, Series>& overhead_per_record() {
  static std::map<std::string, Series> m;
  return m;
}

// The same into memory of the file's size, new to the process as an open's
// is (the system clears each page before it is first used): the floor of an
// open that holds the log in memory.
void BM_ReadBytesFresh(benchmark::State& state, const std::string& name) {
  const std::string path = path_of(name);
  const std::size_t size = file_bytes(name);
  for (auto _ : state) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ::madvise(p, size, MADV_HUGEPAGE);
    int fd = ::open(path.c_str(), O_RDONLY);
    std::size_t n = 0;
    ssize_t r;
    while ((r = ::pread(fd, static_cast<char*>(p) + n, std::min<std::size_t>(size - n, 256 << 10),
                        static_cast<off_t>(n))) > 0)
      n += static_cast<std::size_t>(r);
    ::close(fd);
    benchmark::DoNotOptimize(n);
    state.PauseTiming();
    ::munmap(p, size);
    state.ResumeTiming();
  }
}

void BM_Open(benchmark::State& state, const std::string& name, std::size_t records) {
  const std::string path = path_of(name);
  gm::PosixFileLayer files;
  double overhead = 0;
  for (auto _ : state) {
    gm::KeyedFile f(files, gm::Durability::scratch);
    if (!f.open_io(path, 6).ok() || f.record_count() != records) state.SkipWithError("open");
    state.PauseTiming();
    std::size_t record_bytes = 0;
    std::string r;
    f.start_not_less("");
    while (f.read_next(r).ok()) record_bytes += r.size();
    overhead = (static_cast<double>(f.memory_bytes()) - static_cast<double>(record_bytes)) / static_cast<double>(records);
    f.close();
    state.ResumeTiming();
  }
  overhead_per_record()[name].push_back(overhead);
}

// Bytes of a status line of /proc/self/status ("VmHWM:", "VmRSS:").
std::size_t status_bytes(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  char line[256];
  std::size_t kb = 0;
  while (f && std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, std::strlen(field)) == 0) kb = std::strtoul(line + std::strlen(field), nullptr, 10);
  if (f) std::fclose(f);
  return kb * 1024;
}

// In a fresh process: how far the resident set rose above where it stood
// while the file was being opened.
int measure_peak(const char* path) {
  std::FILE* reset = std::fopen("/proc/self/clear_refs", "w");
  if (reset) {
    std::fputs("5", reset);  // the peak starts again from here
    std::fclose(reset);
  }
  const std::size_t before = status_bytes("VmRSS:");
  gm::PosixFileLayer files;
  gm::KeyedFile f(files, gm::Durability::scratch);
  if (!f.open_io(path, 6).ok()) return 1;
  std::printf("%zu\n", status_bytes("VmHWM:") - before);
  return 0;
}

double peak_ratio(const std::string& name, const char* self) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::execl("/proc/self/exe", self, "--measure-peak", path_of(name).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(fds[1]);
  char buf[64] = {};
  const ssize_t got = ::read(fds[0], buf, sizeof buf - 1);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(std::strtoull(buf, nullptr, 10)) / static_cast<double>(file_bytes(name));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--measure-peak") == 0) return measure_peak(argv[2]);
  std::string dir = gm::bench::bench_file("keyed_file_open_bench.XXXXXX");
  if (::mkdtemp(dir.data()) == nullptr) {
    std::perror("bench directory");
    return 1;
  }
  bench_dir() = dir;
  const int rounds = gm::bench::rounds(7);
  struct File {
    std::string name;
    int records;
    Order order;
    std::size_t live;
  };
  const std::vector<File> all{{"random_100k", 100000, Order::random, 100000},
                              {"key_order_100k", 100000, Order::key, 100000},
                              {"compacted_changed_100k", 100000, Order::compacted_then_changed, 100000},
                              {"random_10k", 10000, Order::random, 10000},
                              {"random_999999", 999999, Order::random, 999999}};
  for (const File& f : all) make_file(f.name, f.records, f.order);
  // Round after round, each file's read and open side by side.
  for (int round = 0; round < rounds; ++round) {
    for (const File& f : all) {
      const int iterations = f.records >= 999999 ? 2 : f.records >= 100000 ? 10 : 100;
      benchmark::RegisterBenchmark(("BM_ReadBytes/" + f.name).c_str(), BM_ReadBytes, f.name)
          ->Iterations(iterations)
          ->Unit(benchmark::kMillisecond);
      if (f.records == 100000)
        benchmark::RegisterBenchmark(("BM_ReadBytesFresh/" + f.name).c_str(), BM_ReadBytesFresh, f.name)
            ->Iterations(iterations)
            ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("BM_Open/" + f.name).c_str(), BM_Open, f.name, f.live)
          ->Iterations(iterations)
          ->Unit(benchmark::kMillisecond);
    }
  }
  gm::bench::TargetReporter reporter;
  gm::bench::run_benchmarks(argc, argv, reporter);

  int rc = 0;
  auto line = [&](const std::string& what, const Series& r, double limit) { reporter.at_most(what, r, limit); };
  auto open_ratio = [&](const std::string& name) {
    return ratios(reporter.times["BM_Open/" + name], reporter.times["BM_ReadBytes/" + name]);
  };
  // The open against one read of the file into memory new to the process,
  // as the open's must be: the floor of an open that holds the log in memory
  // (the kernel clears every fresh page, so a read into a reused buffer is
  // no floor for it).
  auto fresh_ratio = [&](const std::string& name) {
    return ratios(reporter.times["BM_Open/" + name], reporter.times["BM_ReadBytesFresh/" + name]);
  };
  line("open / one read into fresh memory, 100,000 records in random order", fresh_ratio("random_100k"), 2);
  line("open / one read into fresh memory, 100,000 records in key order", fresh_ratio("key_order_100k"), 2);
  line("open / one read into fresh memory, 100,000 records compacted then changed",
       fresh_ratio("compacted_changed_100k"), 2);
  reporter.no_target("open / one read of its bytes, 100,000 records in random order", open_ratio("random_100k"));
  reporter.no_target("open / one read of its bytes, 10,000 records in random order", open_ratio("random_10k"));
  reporter.no_target("open / one read of its bytes, 999,999 records in random order", open_ratio("random_999999"));
  // How the cost grows: per record, the largest file's open against the
  // smallest's, beside the same for reading their bytes (a 10,000-record
  // file is read from the processor's cache, a 999,999-record one is not).
  {
    const Series& big = reporter.times["BM_Open/random_999999"];
    const Series& small = reporter.times["BM_Open/random_10k"];
    const Series& big_read = reporter.times["BM_ReadBytes/random_999999"];
    const Series& small_read = reporter.times["BM_ReadBytes/random_10k"];
    const double big_bytes = static_cast<double>(file_bytes("random_999999"));
    const double small_bytes = static_cast<double>(file_bytes("random_10k"));
    auto open_growth = [](const Series& t) { return t[0] / 999999 / (t[1] / 10000); };
    auto read_growth = [&](const Series& t) { return t[0] / big_bytes / (t[1] / small_bytes); };
    reporter.no_target("open time per record, 999,999 records / 10,000 records", gm::bench::per_round({big, small}, open_growth));
    reporter.no_target("reading per byte, the same", gm::bench::per_round({big_read, small_read}, read_growth));
    line("open's growth per record / reading's growth per byte, 10,000 to 999,999 records",
         gm::bench::per_round({big, small, big_read, small_read},
                              [&](const Series& t) { return open_growth({t[0], t[1]}) / read_growth({t[2], t[3]}); }),
         1.5);
  }
  // What clearing fresh pages costs a read, against the reused buffer.
  reporter.no_target("one read into fresh memory / one read of its bytes, 100,000 records in random order",
                     ratios(reporter.times["BM_ReadBytesFresh/random_100k"], reporter.times["BM_ReadBytes/random_100k"]));
  line("memory held beyond the records' bytes, per record, in bytes, 100,000 records in random order",
       overhead_per_record()["random_100k"], 100);
  {
    Series peaks;
    for (int i = 0; i < rounds; ++i) peaks.push_back(peak_ratio("random_100k", argv[0]));
    if (*std::min_element(peaks.begin(), peaks.end()) < 0) {
      std::printf("peak memory could not be measured\n");
      rc = 1;
    } else {
      line("peak memory while opening / file size, 100,000 records in random order", peaks, 1.3);
    }
  }
  std::filesystem::remove_all(dir);
  return std::max(rc, reporter.exit_code());
}
