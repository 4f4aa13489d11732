// gomemlet-tool's dump and load of 100,000 memlets, beside their peers:
// reading the same records through the keyed file, and writing them
// without sync. Files go to $GOMEMLET_BENCH_DIR (default /tmp).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "keyed_file/keyed_file.h"
#include "records/memlet_record.h"
#include "tool/memlet_check.h"
#include "tool/tool_commands.h"

namespace {

using namespace gm;
constexpr int memlet_count = 100000;

std::vector<std::string> make_records() {
  std::mt19937 rng(5);
  std::vector<std::string> out{tool::make_control_record("100000")};
  for (int n = 1; n <= memlet_count; ++n) {
    char head[40];
    std::snprintf(head, sizeof head, "%06d09:30FRI^^^13^^     ", n);
    const std::size_t length = 20 + rng() % 130;
    std::string description;
    for (std::size_t i = 0; i < length; ++i) description += static_cast<char>('a' + rng() % 26);
    char len[8];
    std::snprintf(len, sizeof len, "%03zu", length);
    out.push_back(head + std::string(len) + description);
  }
  return out;
}

const std::vector<std::string>& records() {
  static const std::vector<std::string> r = make_records();
  return r;
}

void write_records(PosixFileLayer& files, const std::string& path) {
  std::remove(path.c_str());
  KeyedFile f(files, Durability::scratch);
  if (!f.open_output(path, memlet_key_length).ok()) throw std::runtime_error("open_output");
  for (const auto& r : records())
    if (!f.write(r).ok()) throw std::runtime_error("write");
  f.close();
}

// Peer of load: the same records written through the keyed file, no sync.
void BM_WriteWithoutSync(benchmark::State& st) {
  PosixFileLayer files;
  const std::string path = bench::bench_file("tool_bench_write.dat");
  for (auto _ : st) write_records(files, path);
  std::remove(path.c_str());
  st.SetItemsProcessed(st.iterations() * memlet_count);
}

void BM_Load(benchmark::State& st) {
  PosixFileLayer files;
  const std::string source = bench::bench_file("tool_bench_source.dat");
  const std::string path = bench::bench_file("tool_bench_load.dat");
  write_records(files, source);
  std::ostringstream dump, err;
  tool::run_dump(files, source, dump, err);
  const std::string text = dump.str();
  for (auto _ : st) {
    st.PauseTiming();
    std::remove(path.c_str());
    std::istringstream in(text);
    std::ostringstream out, errors;
    st.ResumeTiming();
    if (tool::run_load(files, path, in, out, errors) != 0) throw std::runtime_error(errors.str());
  }
  std::remove(path.c_str());
  std::remove(source.c_str());
  st.SetItemsProcessed(st.iterations() * memlet_count);
}

// Peer of dump: every record read through the keyed file.
void BM_ReadAll(benchmark::State& st) {
  PosixFileLayer files;
  const std::string path = bench::bench_file("tool_bench_read.dat");
  write_records(files, path);
  std::size_t bytes = 0;
  for (auto _ : st) {
    KeyedFile f(files, Durability::scratch);
    if (!f.open_input(path, memlet_key_length).ok()) throw std::runtime_error("open_input");
    std::string r;
    (void)f.start_not_less("000000");
    while (f.read_next(r).ok()) bytes += r.size();
    f.close();
  }
  benchmark::DoNotOptimize(bytes);
  std::remove(path.c_str());
  st.SetItemsProcessed(st.iterations() * memlet_count);
}

void BM_Dump(benchmark::State& st) {
  PosixFileLayer files;
  const std::string path = bench::bench_file("tool_bench_dump.dat");
  write_records(files, path);
  // Standard output stands in as /dev/null: the text is made and written.
  std::ofstream out("/dev/null");
  for (auto _ : st) {
    std::ostringstream err;
    if (tool::run_dump(files, path, out, err) != 0) throw std::runtime_error(err.str());
  }
  std::remove(path.c_str());
  st.SetItemsProcessed(st.iterations() * memlet_count);
}

BENCHMARK(BM_ReadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteWithoutSync)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
