// gomemlet-tool's dump, load, import and agenda on 100,000 memlets, beside
// their peers in the same run: dump and agenda beside reading the same
// records through the keyed file; load beside writing them without sync
// plus the one fdatasync, rename and directory sync that load must do;
// import of the same memlets, exported as events, beside load. Each ratio is
// taken round by round; the lines at the end give its median and minimum.
// Files go to $GOMEMLET_BENCH_DIR (default /tmp).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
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
constexpr int rounds = 5;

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

BENCHMARK(BM_ReadAll)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(rounds);
BENCHMARK(BM_Dump)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(rounds);
BENCHMARK(BM_Agenda)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(rounds);
BENCHMARK(BM_WriteSyncOnceRename)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(rounds);
BENCHMARK(BM_ParseDumpLines)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(rounds);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(rounds);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(rounds);

// Keeps each round's time per iteration (milliseconds), for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) times[r.run_name.str()].push_back(r.GetAdjustedRealTime());
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, std::vector<double>> times;
};

// The figures, then the target line "what = R (at most T): ok", R the
// ratio of the two medians over the rounds; false when R is above the
// target.
bool print_ratio(const RatioReporter& reporter, const std::string& what, const std::string& a,
                 const std::string& b, double at_most) {
  const auto ia = reporter.times.find(a), ib = reporter.times.find(b);
  if (ia == reporter.times.end() || ib == reporter.times.end()) return true;  // not run
  std::vector<double> ta = ia->second, tb = ib->second;
  std::sort(ta.begin(), ta.end());
  std::sort(tb.begin(), tb.end());
  const double median = ta[ta.size() / 2] / tb[tb.size() / 2];
  const double minimum = ta.front() / tb.front();
  std::printf("  %s: medians %.1f / %.1f ms; minimums %.1f / %.1f ms = %.2f; %zu rounds\n", what.c_str(),
              ta[ta.size() / 2], tb[tb.size() / 2], ta.front(), tb.front(), minimum, std::min(ta.size(), tb.size()));
  std::printf("%s = %.2f (at most %.1f): %s\n", what.c_str(), median, at_most, median <= at_most ? "ok" : "TOO SLOW");
  return median <= at_most;
}

}  // namespace

int main(int argc, char** argv) {
  // Rounds of the peers interleaved, so that each ratio compares runs made
  // close together on a shared machine.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  // (Each benchmark's five rounds then run spread among the others'.)
  args.push_back(interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  bool ok = true;
  ok &= print_ratio(reporter, "dump / keyed-file read", "BM_Dump/iterations:5/repeats:5", "BM_ReadAll/iterations:5/repeats:5", 2.0);
  ok &= print_ratio(reporter, "load / write + one sync, rename, directory sync", "BM_Load/iterations:3/repeats:5",
                    "BM_WriteSyncOnceRename/iterations:3/repeats:5", 2.0);
  ok &= print_ratio(reporter, "import of the same memlets as events / load", "BM_Import/iterations:3/repeats:5",
                    "BM_Load/iterations:3/repeats:5", 2.0);
  ok &= print_ratio(reporter, "agenda of 366 days / keyed-file read", "BM_Agenda/0/iterations:5/repeats:5",
                    "BM_ReadAll/iterations:5/repeats:5", 2.0);
  ok &= print_ratio(reporter, "agenda --brief of 366 days / keyed-file read", "BM_Agenda/1/iterations:5/repeats:5",
                    "BM_ReadAll/iterations:5/repeats:5", 2.0);
  return ok ? 0 : 2;
}
