// gomemlet-tool's dump, load, import and agenda on 100,000 memlets, beside
// their peers in the same run: dump and agenda beside reading the same
// records through the keyed file; load beside writing them without sync
// plus the one fdatasync, rename and directory sync that load must do;
// import of the same memlets, exported as events, beside load. Each ratio is
// taken round by round ($GOMEMLET_BENCH_ROUNDS, default 5); the lines at the
// end give its median and minimum.
// Files go to $GOMEMLET_BENCH_DIR (default /tmp).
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
#include "platform/local_zone.h"
#include "records/memlet_record.h"
#include "tool/dump_format.h"
#include "tool/memlet_check.h"
#include "tool/tool_commands.h"

namespace {

using namespace gm;
constexpr int memlet_count = 100000;

std::string two(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02u", v % 100);
  return b;
}

// Memlets of 30 to 429 bytes as people keep them: most of a given year,
// many yearly, some monthly, a few weekly or on the n-th weekday; now and
// then a character outside ASCII (é, ü, a box line) that dump escapes.
std::vector<std::string> make_records() {
  std::mt19937 rng(5);
  std::vector<std::string> out{tool::make_control_record("100000")};
  static const char* weekdays[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
  for (int n = 1; n <= memlet_count; ++n) {
    std::string r = bench::six_digits(n);
    r += rng() % 3 == 0 ? std::string(5, ' ') : two(rng() % 24) + ":" + two(rng() % 60);
    const unsigned kind = rng() % 1000;
    const std::string month = two(1 + rng() % 12), day = two(1 + rng() % 28);
    if (kind < 700) {
      r += "    " + month + day + two(86 + rng() % 14);  // a given day
    } else if (kind < 950) {
      r += "    " + month + day + "^^";  // every year
    } else if (kind < 990) {
      r += "    ^^" + day + "^^";  // every month
    } else if (kind < 997) {
      r += std::string(weekdays[rng() % 7]) + static_cast<char>('1' + rng() % 4) + "^^^^^^";
    } else {
      r += std::string(weekdays[rng() % 7]) + "^^^^^^^";  // every week
    }
    r += "     ";
    const std::size_t length = 1 + rng() % 400;
    std::string description;
    while (description.size() < length) {
      const unsigned word = 1 + rng() % 9;
      for (unsigned i = 0; i < word; ++i) description += static_cast<char>('a' + rng() % 26);
      description += ' ';
    }
    description.resize(length);
    if (rng() % 10 == 0) description[rng() % length] = "\x82\x81\xC4\xB3"[rng() % 4];
    if (description.back() == ' ') description.back() = '.';
    char len[8];
    std::snprintf(len, sizeof len, "%03zu", length);
    out.push_back(r + len + description);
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

std::string dump_text(PosixFileLayer& files) {
  const std::string source = bench::bench_file("tool_bench_source.dat");
  write_records(files, source);
  std::ostringstream dump, err;
  if (tool::run_dump(files, source, dump, err) != 0) throw std::runtime_error(err.str());
  std::remove(source.c_str());
  return dump.str();
}

// Peer of load: the same records written through the keyed file without
// sync, then what load adds to make them durable under their name: one
// fdatasync, the rename and the directory's sync.
void BM_WriteSyncOnceRename(benchmark::State& st) {
  PosixFileLayer files;
  const std::string temp = bench::bench_file("tool_bench_write.tmp");
  const std::string path = bench::bench_file("tool_bench_write.dat");
  for (auto _ : st) {
    st.PauseTiming();
    std::remove(path.c_str());
    st.ResumeTiming();
    write_records(files, temp);
    int handle = -1;
    if (files.open(temp, OpenMode::read_write, handle) != 0 || files.sync(handle) != 0)
      throw std::runtime_error("sync");
    files.close(handle);
    if (files.rename_new(temp, path) != 0) throw std::runtime_error("rename");
    files.sync_dir(bench::bench_file("").substr(0, bench::bench_file("").size() - 1));
  }
  std::remove(path.c_str());
  st.SetItemsProcessed(st.iterations() * memlet_count);
}

// Load reads its dump from a file, as from `load NEW.DAT < dump.txt`.
void BM_Load(benchmark::State& st) {
  PosixFileLayer files;
  const std::string path = bench::bench_file("tool_bench_load.dat");
  const std::string dump = bench::bench_file("tool_bench_load.txt");
  std::ofstream(dump, std::ios::binary) << dump_text(files);
  for (auto _ : st) {
    st.PauseTiming();
    std::remove(path.c_str());
    std::ifstream in(dump, std::ios::binary);
    std::ostringstream out, errors;
    st.ResumeTiming();
    if (tool::run_load(files, path, in, out, errors) != 0) throw std::runtime_error(errors.str());
  }
  std::remove(path.c_str());
  std::remove(dump.c_str());
  st.SetItemsProcessed(st.iterations() * memlet_count);
}

// The same memlets as an iCalendar (the ics command's export of them),
// imported into a new memlet file: the work of load, and the reading of
// the events and their rules and texts.
void BM_Import(benchmark::State& st) {
  PosixFileLayer files;
  bench::FixedClock clock({1987, 1, 1});
  const std::string source = bench::bench_file("tool_bench_import_source.dat");
  const std::string calendar = bench::bench_file("tool_bench_import.ics");
  const std::string path = bench::bench_file("tool_bench_import.dat");
  write_records(files, source);
  {
    std::ofstream ics(calendar, std::ios::binary);
    std::ostringstream err;
    if (tool::run_ics(files, source, ics, err) != 0) throw std::runtime_error(err.str());
  }
  std::remove(source.c_str());
  tool::ImportOptions options;
  options.calendar = calendar;
  options.file = path;
  options.century = 19;
  SystemLocalZone zone;
  // /dev/null stands in for standard output: the report is made and written.
  std::ofstream report("/dev/null");
  for (auto _ : st) {
    st.PauseTiming();
    std::remove(path.c_str());
    std::ostringstream errors;
    st.ResumeTiming();
    if (tool::run_import(files, clock, zone, options, report, errors) != 0) throw std::runtime_error(errors.str());
  }
  std::remove(path.c_str());
  std::remove(calendar.c_str());
  st.SetItemsProcessed(st.iterations() * memlet_count);
}

// Load's parsing alone (not a target): every line of the dump into its record.
void BM_ParseDumpLines(benchmark::State& st) {
  PosixFileLayer files;
  const std::string text = dump_text(files);
  std::vector<std::string_view> lines;
  for (std::size_t from = text.find('\n') + 1; from < text.size();) {
    const std::size_t end = text.find('\n', from);
    lines.push_back(std::string_view(text).substr(from, end - from));
    from = end + 1;
  }
  std::string record, problem;
  for (auto _ : st)
    for (std::string_view line : lines)
      if (!tool::parse_dump_line(line, tool::dump_version, record, problem)) throw std::runtime_error(problem);
  st.SetItemsProcessed(st.iterations() * memlet_count);
}

// Peer of dump and agenda: every record read through the keyed file.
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
  // /dev/null stands in for standard output: the text is made and written.
  std::ofstream out("/dev/null");
  for (auto _ : st) {
    std::ostringstream err;
    if (tool::run_dump(files, path, out, err) != 0) throw std::runtime_error(err.str());
  }
  std::remove(path.c_str());
  st.SetItemsProcessed(st.iterations() * memlet_count);
}

// The things to do of 366 days of 2026 from the same records.
void BM_Agenda(benchmark::State& st) {
  PosixFileLayer files;
  bench::FixedClock clock({2026, 1, 1});
  const std::string path = bench::bench_file("tool_bench_agenda.dat");
  write_records(files, path);
  std::ofstream out("/dev/null");
  tool::AgendaOptions options;
  options.days = "366";
  options.file = path;
  options.brief = st.range(0) != 0;
  {
    std::ostringstream text, err;
    tool::run_agenda(files, clock, options, text, err);
    st.counters["output_MB"] = static_cast<double>(text.str().size()) / 1e6;
  }
  for (auto _ : st) {
    std::ostringstream err;
    if (tool::run_agenda(files, clock, options, out, err) != 0) throw std::runtime_error(err.str());
  }
  std::remove(path.c_str());
  st.SetItemsProcessed(st.iterations() * memlet_count);
}

// One round: each target's benchmarks side by side.
void register_round() {
  auto add = [](const char* name, void (*fn)(benchmark::State&), int iterations) {
    return benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Iterations(iterations);
  };
  add("BM_ReadAll", BM_ReadAll, 5);
  add("BM_Dump", BM_Dump, 5);
  add("BM_Agenda", BM_Agenda, 5)->Arg(0)->Arg(1);
  add("BM_WriteSyncOnceRename", BM_WriteSyncOnceRename, 3);
  add("BM_Load", BM_Load, 3);
  add("BM_ParseDumpLines", BM_ParseDumpLines, 3);
  add("BM_Import", BM_Import, 3);
}

}  // namespace

int main(int argc, char** argv) {
  bench::register_rounds(5, register_round);
  bench::TargetReporter reporter;
  bench::run_benchmarks(argc, argv, reporter);
  reporter.at_most("dump / keyed-file read", reporter.ratio("BM_Dump", "BM_ReadAll"), 2.0);
  reporter.at_most("load / write + one sync, rename, directory sync", reporter.ratio("BM_Load", "BM_WriteSyncOnceRename"),
                   2.0);
  reporter.at_most("import of the same memlets as events / load", reporter.ratio("BM_Import", "BM_Load"), 2.0);
  reporter.at_most("agenda of 366 days / keyed-file read", reporter.ratio("BM_Agenda/0", "BM_ReadAll"), 2.0);
  reporter.at_most("agenda --brief of 366 days / keyed-file read", reporter.ratio("BM_Agenda/1", "BM_ReadAll"), 2.0);
  return reporter.exit_code();
}
