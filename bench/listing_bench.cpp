// A 60-day listing to the printer over 100,000 memlets of mixed recurrence
// (about one in a hundred falls on each day), in a memlet file of century 19
// (1990) and in one of century 20 (2024), each against:
//   - its unavoidable work, measured in the same run: one read-next pass over
//     the memlet file, writing (in key order) and reading back the same work
//     records, and writing the same printer lines to a print file; the same
//     with the records written in the order a walk finds them shows what the
//     listing saves by holding them back and writing them in key order;
//   - Remind (/usr/bin/remind) computing the same days from the same
//     reminders written in its own language.
// The listing is driven through its request screen by a console that types
// the dates and discards the output, with a fixed clock. The peers run side
// by side, round after round ($GOMEMLET_BENCH_ROUNDS, default 5).
//
// Files go to a fresh directory under $GOMEMLET_BENCH_DIR (default /tmp).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "keyed_file/keyed_file.h"
#include "listing/list_things_to_do.h"
#include "records/century.h"
#include "records/work_record.h"
#include "memlet_file/memlet_file.h"
#include "platform/file_printer.h"
#include "app/run_state.h"

namespace {

using namespace gm;

constexpr long memlet_count = 100000;

// One memlet file and its range: the fixed dates lie in the nine years from
// first_year, the range is 60 days.
struct FileSet {
  Century century;
  std::string memlet_path;
  std::string remind_path;
  const char* start_date;
  const char* end_date;
  const char* remind_start;
  int first_year;  // two digits
  std::uint32_t seed;
};
// 02/10/90 to 04/10/90: 19 + 31 + 10 = 60 days.
const FileSet set_19{Century::c19, "MEMLETS.DAT", "memlets.rem", "021090", "041090", "1990-02-10", 90, 19900210};
// 02/10/24 to 04/09/24, across the leap day: 20 + 31 + 9 = 60 days.
const FileSet set_20{Century::c20, "MEMLETS20.DAT", "memlets20.rem", "021024", "040924", "2024-02-10", 20, 20240210};

// Types the request (start date, end date, P) and then answers Enter to
// anything; the output goes nowhere.
class BenchConsole : public Console {
 public:
  void script(const std::string& keys) {
    keys_.clear();
    for (char c : keys) keys_.push_back(c);
  }
  void write(std::string_view) override {}
  Key read_key() override {
    if (keys_.empty()) return Key::character(13);
    const char c = keys_.front();
    keys_.pop_front();
    return Key::character(static_cast<unsigned char>(c));
  }
  void set_raw(bool) override {}

 private:
  std::deque<char> keys_;
};

// Keeps every printed line, to replay the same lines as the baseline.
class RecordingPrinter : public Printer {
 public:
  struct Line {
    int advance;  // 0: at a new page
    std::string text;
  };
  bool open() override { return true; }
  void close() override {}
  void print_after_advancing(int advance, std::string_view line) override {
    lines.push_back({advance, std::string(line)});
  }
  void print_at_new_page(std::string_view line) override { lines.push_back({0, std::string(line)}); }
  std::vector<Line> lines;
};

std::string two(int n) { return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)}; }

const char* const weekdays[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
const char* const remind_weekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const remind_months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct Memlet {
  std::string record;  // as stored in the memlet file
  std::string remind;  // the same reminder in Remind's language
};

// One memlet of the mix, with the share of each kind (Remind knows no year
// before 1990, so the fixed dates lie in 1990-1998, or 2020-2028):
//   50%   one fixed date                     REM 4 Jul 1993
//   28%   every year on a date               REM 25 Dec
//    9%   every month on a day (1-28)        REM 15
//    6%   an nth weekday (1st-4th) monthly   REM Tue 8
//    4%   first weekday of a month yearly    REM Mon 1 Sep
//    1.5% every such weekday                 REM Mon
//    1.5% every day of a month               REM Mar
// About one in a hundred falls on each day. A third have a time (AT hh:mm).
Memlet make_memlet(long number, std::mt19937& rng, const FileSet& set) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::string day_field = "    ";
  std::string month = "^^", day = "^^", year = "^^";
  std::string when;
  const int kind = pick(1000);
  if (kind < 500) {
    const int y = set.first_year + pick(9), m = 1 + pick(12), d = 1 + pick(28);
    month = two(m), day = two(d), year = two(y);
    when = std::to_string(d) + " " + remind_months[m - 1] + " " + std::to_string(full_year(set.century, y));
  } else if (kind < 780) {
    const int m = 1 + pick(12), d = 1 + pick(28);
    month = two(m), day = two(d);
    when = std::to_string(d) + " " + remind_months[m - 1];
  } else if (kind < 870) {
    const int d = 1 + pick(28);
    day = two(d);
    when = std::to_string(d);
  } else if (kind < 930) {
    const int w = pick(7), n = 1 + pick(4);
    day_field = std::string(weekdays[w]) + static_cast<char>('0' + n);
    when = std::string(remind_weekdays[w]) + " " + std::to_string(1 + 7 * (n - 1));
  } else if (kind < 970) {
    const int w = pick(7), m = 1 + pick(12);
    day_field = std::string(weekdays[w]) + "1";
    month = two(m);
    when = std::string(remind_weekdays[w]) + " 1 " + remind_months[m - 1];
  } else if (kind < 985) {
    const int w = pick(7);
    day_field = std::string(weekdays[w]) + "^";
    when = remind_weekdays[w];
  } else {
    const int m = 1 + pick(12);
    month = two(m);
    when = remind_months[m - 1];
  }
  std::string time = "     ";
  if (pick(3) == 0) {
    time = two(7 + pick(12)) + ":" + two(pick(4) * 15);
    when += " AT " + time;
  }
  static const char* const texts[] = {"Dentist, then the car to the garage",
                                      "Call mother", "Pay the rent and the telephone bill",
                                      "Team meeting in room 4", "Water the plants on the balcony"};
  std::string description = texts[pick(5)];
  if (pick(10) == 0) {
    description.resize(50, ' ');
    description += "bring the papers";
  }
  Memlet m;
  m.record = bench::six_digits(number) + time + day_field + month + day + year + "     " +
             bench::six_digits(static_cast<long>(description.size())).substr(3) + description;
  m.remind = "REM " + when + " MSG " + bench::six_digits(number) + "%\n";
  return m;
}

void build_files(const FileSet& set) {
  std::mt19937 rng(set.seed);
  PosixFileLayer files;
  std::filesystem::remove(set.memlet_path);
  KeyedFile f(files, Durability::scratch);
  if (!f.open_output(set.memlet_path, memlet_key_length).ok()) throw std::runtime_error("open_output");
  std::string control = "000000" + bench::six_digits(memlet_count) + std::string(14, ' ') + "001 ";
  put_century_mark(control.data(), set.century);
  if (!f.set_format_level(format_level_of(set.century)).ok() || !f.write(control).ok())
    throw std::runtime_error("control record");
  std::ofstream rem(set.remind_path);
  rem << "BANNER =%y %n %d%\n";
  for (long n = 1; n <= memlet_count; ++n) {
    const Memlet m = make_memlet(n, rng, set);
    if (!f.write(m.record).ok()) throw std::runtime_error("write memlet");
    rem << m.remind;
  }
  f.close();
}

// The program's state for one listing, its memlet file open as after
// start-up.
template <class P>
struct Run {
  const FileSet& set;
  BenchConsole console;
  bench::FixedClock clock{{full_year(set.century, two_digits(set.start_date + 4)), 2, 10}};
  P printer;
  PosixFileLayer files;
  RunState state{console, clock, printer, files};

  template <class... A>
  explicit Run(const FileSet& set_, A&&... printer_args) : set(set_), printer(std::forward<A>(printer_args)...) {
    if (!state.memlet.memlet_file.open_io(set.memlet_path, memlet_key_length).ok()) throw std::runtime_error("open_io");
    std::string control;
    (void)state.memlet.memlet_file.read(control_record_key, control);
    state.memlet.century = century_of_control_record(control);
    state.memlet.current_memlet.fill(' ');
  }
  void list() {
    console.script(std::string(set.start_date) + set.end_date + "P");
    list_things_to_do(state);
  }
};

// What a reference listing wrote and printed, for the baseline to redo.
struct Reference {
  std::vector<std::string> work_records;
  std::vector<RecordingPrinter::Line> lines;
  std::map<std::string, long> per_day;  // YYMMDD -> memlets falling on it
};

Reference make_reference(const FileSet& set) {
  {
    Reference r;
    Run<RecordingPrinter> run(set);
    run.list();
    r.lines = run.printer.lines;
    PosixFileLayer files;
    KeyedFile w(files, Durability::scratch);
    if (!w.open_input(work_file_name, work_key_length).ok()) throw std::runtime_error("work file");
    (void)w.start_not_less(std::string(work_key_length, '\0'));
    std::string rec;
    while (w.read_next(rec).ok()) {
      r.work_records.push_back(rec);
      if (rec.substr(11, 6) != no_activity_number) ++r.per_day[rec.substr(0, 6)];
    }
    w.close();
    return r;
  }
}

Reference& reference(const FileSet& set = set_19) {
  static Reference ref_19 = make_reference(set_19);
  static Reference ref_20 = make_reference(set_20);
  return set.century == Century::c20 ? ref_20 : ref_19;
}

std::string remind_command(const FileSet& set) {
  return "/usr/bin/remind -q -r -g " + set.remind_path + " " + set.remind_start + " '*60'";
}

// Remind's output: a banner line "=YYYY M D" for each day, then one line per
// reminder that falls on it.
std::map<std::string, long> run_remind(bool count, const FileSet& set = set_19) {
  std::map<std::string, long> per_day;
  FILE* p = ::popen(remind_command(set).c_str(), "r");
  if (!p) throw std::runtime_error("remind");
  char buf[1 << 16];
  if (!count) {
    while (std::fread(buf, 1, sizeof buf, p) > 0) {
    }
  } else {
    std::string day;
    while (std::fgets(buf, sizeof buf, p)) {
      int y = 0, m = 0, d = 0;
      if (buf[0] == '=' && std::sscanf(buf, "=%d %d %d", &y, &m, &d) == 3) {
        day = two(y % 100) + two(m) + two(d);
      } else if (buf[0] >= '0' && buf[0] <= '9') {
        ++per_day[day];
      }
    }
  }
  if (::pclose(p) != 0) throw std::runtime_error("remind failed: " + remind_command(set));
  return per_day;
}

void remove_print_files() {
  std::filesystem::remove("PRN");
  std::filesystem::remove("BASE.PRN");
}

void listing(benchmark::State& st, const FileSet& set) {
  (void)reference(set);
  Run<FilePrinter> run(set, "PRN");
  for (auto _ : st) {
    st.PauseTiming();
    remove_print_files();
    st.ResumeTiming();
    run.list();
  }
  st.counters["work_records"] = static_cast<double>(reference(set).work_records.size());
  st.counters["printed_lines"] = static_cast<double>(reference(set).lines.size());
}

void BM_Listing(benchmark::State& st) { listing(st, set_19); }
void BM_Listing20(benchmark::State& st) { listing(st, set_20); }

void unavoidable_work(benchmark::State& st, const std::vector<std::string>& work_records,
                      const FileSet& set = set_19) {
  const Reference& ref = reference(set);
  PosixFileLayer files;
  KeyedFile memlets(files, Durability::synced);
  if (!memlets.open_io(set.memlet_path, memlet_key_length).ok()) throw std::runtime_error("open_io");
  FilePrinter printer("BASE.PRN");
  std::string rec;
  for (auto _ : st) {
    st.PauseTiming();
    remove_print_files();
    st.ResumeTiming();
    // One read-next pass over the memlets.
    long read = 0;
    if (!memlets.start_greater(control_record_key).ok()) throw std::runtime_error("start");
    while (memlets.read_next(rec).ok()) ++read;
    benchmark::DoNotOptimize(read);
    // The same work records written, then read back in key order.
    KeyedFile work(files, Durability::scratch);
    if (!work.open_output("BASE.WRK", work_key_length).ok()) throw std::runtime_error("BASE.WRK");
    for (const std::string& r : work_records)
      if (!work.write(r).ok()) throw std::runtime_error("write BASE.WRK");
    work.close();
    if (!work.open_input("BASE.WRK", work_key_length).ok()) throw std::runtime_error("BASE.WRK");
    (void)work.start_not_less(std::string(work_key_length, '\0'));
    long back = 0;
    while (work.read_next(rec).ok()) ++back;
    benchmark::DoNotOptimize(back);
    work.close();
    // The same printer lines.
    printer.open();
    for (const auto& l : ref.lines) {
      if (l.advance == 0) {
        printer.print_at_new_page(l.text);
      } else {
        printer.print_after_advancing(l.advance, l.text);
      }
    }
    printer.close();
  }
  memlets.close();
}

// The work records in key order.
void BM_UnavoidableWork(benchmark::State& st) { unavoidable_work(st, reference().work_records); }
void BM_UnavoidableWork20(benchmark::State& st) {
  unavoidable_work(st, reference(set_20).work_records, set_20);
}

// The same records in the order the walk makes them: memlet by memlet, each
// one's days in order, the no-activity records last.
void BM_UnavoidableWorkWalkOrder(benchmark::State& st) {
  std::vector<std::string> records = reference().work_records;
  std::stable_sort(records.begin(), records.end(), [](const std::string& a, const std::string& b) {
    return a.compare(11, 6, b, 11, 6) < 0;
  });
  unavoidable_work(st, records);
}

void BM_Remind(benchmark::State& st) {
  for (auto _ : st) run_remind(false);
}

// One round: the listing beside its peers.
void register_round() {
  auto add = [](const char* name, void (*fn)(benchmark::State&), int iterations) {
    benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Iterations(iterations);
  };
  add("BM_Listing", BM_Listing, 10);
  add("BM_UnavoidableWork", BM_UnavoidableWork, 10);
  add("BM_UnavoidableWorkWalkOrder", BM_UnavoidableWorkWalkOrder, 10);
  add("BM_Listing20", BM_Listing20, 10);
  add("BM_UnavoidableWork20", BM_UnavoidableWork20, 10);
  add("BM_Remind", BM_Remind, 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (::access("/usr/bin/remind", X_OK) != 0) {
    std::printf("/usr/bin/remind is missing: scripts/install-deps.sh installs it\n");
    return 1;
  }
  const char* base = std::getenv("GOMEMLET_BENCH_DIR");
  std::string dir = std::string(base ? base : "/tmp") + "/listing_bench.XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr || ::chdir(dir.c_str()) != 0) {
    std::perror("bench directory");
    return 1;
  }
  // The same days: Remind and the listing agree on every day's count, in
  // both centuries.
  for (const FileSet* set : {&set_19, &set_20}) build_files(*set);
  for (const FileSet* set : {&set_19, &set_20}) {
    const auto listed = reference(*set).per_day;
    const auto reminded = run_remind(true, *set);
    long pairs = 0;
    for (const auto& [day, n] : listed) pairs += n;
    std::printf("century %d: %ld memlets, %zu work records, %ld memlet-days (%.2f%% of memlets a day), "
                "%zu printed lines\n",
                century_number(set->century), memlet_count, reference(*set).work_records.size(), pairs,
                100.0 * pairs / 60 / memlet_count, reference(*set).lines.size());
    if (listed != reminded || listed.size() != 60) {
      std::printf("Remind does not compute the same days (%zu days against %zu)\n", reminded.size(), listed.size());
      for (const auto& [day, n] : listed) {
        const auto it = reminded.find(day);
        const long other = it == reminded.end() ? 0 : it->second;
        if (other != n) std::printf("  %s: listing %ld, remind %ld\n", day.c_str(), n, other);
      }
      return 1;
    }
    std::printf("Remind computes the same %zu days and %ld memlet-days\n", listed.size(), pairs);
  }

  bench::register_rounds(5, register_round);
  bench::TargetReporter reporter;
  bench::run_benchmarks(argc, argv, reporter);
  reporter.at_most("listing / unavoidable work", reporter.ratio("BM_Listing", "BM_UnavoidableWork"), 1.5);
  reporter.at_most("century 20: listing / unavoidable work",
                   reporter.ratio("BM_Listing20", "BM_UnavoidableWork20"), 1.5);
  reporter.at_least("remind / listing", reporter.ratio("BM_Remind", "BM_Listing"), 20);
  reporter.no_target("unavoidable work with the records in walk order / in key order",
                     reporter.ratio("BM_UnavoidableWorkWalkOrder", "BM_UnavoidableWork"));
  std::filesystem::current_path("/");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return reporter.exit_code();
}
