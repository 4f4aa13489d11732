// What gomemlet-tool notify costs while nothing is due, with 1,000 memlets:
// - on the test clock, a whole idle day: the wake-ups it asks for beyond
//   the due moments (target: at most 2 per idle hour), and the processor
//   time of that day's work;
// - on the real clock, 60 idle seconds of its thread's processor time,
//   scaled to an hour (target: at most 10 ms), beside Remind's daemon mode
//   (remind -z) on the same memlets over the same 60 seconds.
// Files go to $GOMEMLET_BENCH_DIR (default /tmp).
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "keyed_file/keyed_file.h"
#include "platform/system_clock.h"
#include "records/memlet_record.h"
#include "support/notify_stand_ins.h"
#include "support/test_clock.h"
#include "tool/memlet_check.h"
#include "tool/notify_loop.h"
#include "tool/notify_schedule.h"

namespace {

using namespace gm;
namespace chr = std::chrono;
constexpr int memlet_count = 1000;

std::string two(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02u", v % 100);
  return b;
}

// Memlets as people keep them: half of a given year (years ago), a quarter
// yearly, some monthly, a few weekly, on the n-th weekday or daily; two
// thirds with a time. `quiet_from`..`quiet_to` (minutes of the day) holds no time,
// so that a real-clock minute can be idle.
std::vector<std::string> make_memlets(int quiet_from = -1, int quiet_to = -1) {
  std::mt19937 rng(27);
  std::vector<std::string> out;
  static const char* weekdays[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
  for (int n = 1; n <= memlet_count; ++n) {
    std::string r = bench::six_digits(n);
    int minute;
    do minute = static_cast<int>(rng() % 1440);
    while (minute >= quiet_from && minute <= quiet_to);
    r += rng() % 3 == 0 ? std::string(5, ' ') : two(minute / 60) + ":" + two(minute % 60);
    const unsigned kind = rng() % 1000;
    const std::string month = two(1 + rng() % 12), day = two(1 + rng() % 28);
    const std::string weekday = weekdays[rng() % 7];
    if (kind < 500) r += "    " + month + day + two(86 + rng() % 14);  // a given day, years ago
    else if (kind < 750) r += "    " + month + day + "^^";             // every year
    else if (kind < 850) r += "    ^^" + day + "^^";                   // every month
    else if (kind < 900) r += weekday + static_cast<char>('1' + rng() % 4) + "^^^^^^";  // n-th weekday
    else if (kind < 950) r += weekday + "^^^^^^^";                     // every week
    else r += "    ^^^^^^";                                            // every day
    r += "     ";
    std::string text = "Memlet " + std::to_string(n) + " of the bench";
    char len[8];
    std::snprintf(len, sizeof len, "%03zu", text.size());
    out.push_back(r + len + text);
  }
  return out;
}

void write_memlet_file(FileLayer& files, const std::string& path, const std::vector<std::string>& memlets) {
  std::remove(path.c_str());
  KeyedFile f(files, Durability::scratch);
  if (!f.open_output(path, memlet_key_length).ok()) throw std::runtime_error("open_output " + path);
  if (!f.write(tool::make_control_record("001000")).ok()) throw std::runtime_error("write");
  for (const std::string& r : memlets)
    if (!f.write(r).ok()) throw std::runtime_error("write");
  f.close();
}

// The distinct moments at which notify has something to announce on the day.
std::size_t due_moments(const std::vector<std::string>& memlets, WatchClock& clock, chr::sys_days day,
                        chr::sys_seconds from, chr::sys_seconds to) {
  std::set<chr::sys_seconds> moments;
  for (const tool::Occurrence& o :
       tool::occurrences_between(memlets, tool::YearRule{}, tool::NotifyTiming{}, clock, day - chr::days{1},
                                 day + chr::days{2}))
    if (o.due > from && o.due <= to) moments.insert(o.due);
  return moments.size();
}

// A directory of its own, as ~/gomemlet is: nothing else happens in it.
std::string fresh_directory() {
  std::string dir = bench::bench_file("notify_idle.XXXXXX");
  if (::mkdtemp(dir.data()) == nullptr) throw std::runtime_error("mkdtemp " + dir);
  return dir;
}

// An idle day on the test clock: from noon to noon, over a midnight, with
// no file change.
void BM_NotifyIdleDayTestClock(benchmark::State& st) {
  const std::string dir = fresh_directory();
  const std::string path = dir + "/MEMLETS.DAT";
  PosixFileLayer files;
  const std::vector<std::string> memlets = make_memlets();
  write_memlet_file(files, path, memlets);
  const chr::local_days day{chr::year{2027} / 1 / 15};
  double extra_per_hour = 0, announced = 0, moments = 0, timed = 0;
  for (auto _ : st) {
    test::TestClock clock(day + chr::hours{12}, chr::hours{1});
    test::PipeSignals signals;
    test::RecordingRunner runner(clock);
    std::string why;
    const auto watch = tool::watch_name(path, why);
    if (!watch) throw std::runtime_error(why);
    const chr::sys_seconds start = clock.now();
    const chr::sys_seconds end = clock.moment(day + chr::days{1} + chr::hours{12});
    clock.at(end, [&] { signals.send('T'); });
    std::ostringstream out, err;
    tool::NotifyWorld world{files, clock, *watch, signals, runner};
    if (tool::run_notify(world, tool::NotifyOptions{}, path, out, err) != 0) throw std::runtime_error(err.str());
    st.PauseTiming();
    const std::size_t due = due_moments(memlets, clock, chr::sys_days{day.time_since_epoch()}, start, end);
    // The wake at the end itself is the stop, not a timed wake.
    extra_per_hour = (static_cast<double>(clock.timed_waits) - static_cast<double>(due)) / 24.0;
    moments = static_cast<double>(due);
    timed = static_cast<double>(clock.timed_waits);
    const std::string lines = out.str();
    announced = static_cast<double>(std::count(lines.begin(), lines.end(), '\n'));
    st.ResumeTiming();
  }
  st.counters["extra_wakes_per_hour"] = extra_per_hour;
  st.counters["due_moments"] = moments;
  st.counters["timed_wakes"] = timed;
  st.counters["announced"] = announced;
  std::remove(path.c_str());
  ::rmdir(dir.c_str());
}

// Processor time of a thread or a process, in nanoseconds.
double thread_cpu_ns(pthread_t thread) {
  clockid_t id;
  timespec t{};
  if (pthread_getcpuclockid(thread, &id) != 0 || clock_gettime(id, &t) != 0) return -1;
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}
double process_cpu_ns(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = -1;
  in >> ns;
  return ns;
}

// The same memlets for Remind: each as a REM line of its date and time.
std::string remind_file(const std::vector<std::string>& memlets) {
  static const char* months[] = {"", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string text;
  for (const std::string& r : memlets) {
    std::string line = "REM";
    const std::string month = r.substr(15, 2), day = r.substr(17, 2), year = r.substr(19, 2);
    if (r.substr(11, 3) != "   ") line += " " + r.substr(11, 3);
    if (month != "^^") line += std::string(" ") + months[std::stoi(month)];
    if (day != "^^") line += " " + std::to_string(std::stoi(day));
    if (year != "^^") line += " 19" + year;
    if (r[6] != ' ' && r.substr(6, 2) != "24") line += " AT " + r.substr(6, 5);
    text += line + " MSG " + r.substr(29) + "\n";
  }
  return text;
}

constexpr int idle_seconds = 60;

// 60 idle seconds on the real clock, notify's thread and Remind's daemon
// side by side; processor time scaled to the hour.
void BM_NotifyIdleRealClock(benchmark::State& st) {
  const std::string dir = fresh_directory();
  const std::string path = dir + "/MEMLETS.DAT";
  const std::string rem = dir + "/memlets.rem";
  PosixFileLayer files;
  SystemClock clock;
  // Nothing due from now to a few minutes on.
  const chr::local_seconds now = local_time_at(clock, clock.now());
  const int minute_now = static_cast<int>((now - chr::floor<chr::days>(now)) / chr::minutes{1});
  const std::vector<std::string> memlets = make_memlets(minute_now - 1, minute_now + 3);
  write_memlet_file(files, path, memlets);
  { std::ofstream(rem) << remind_file(memlets); }
  double ours = 0, theirs = 0, wakes = 0;
  for (auto _ : st) {
    const pid_t remind = ::fork();
    if (remind == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::execlp("remind", "remind", "-z", rem.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    test::PipeSignals signals;
    test::RecordingRunner runner(clock);
    std::string why;
    const auto watch = tool::watch_name(path, why);
    if (!watch) throw std::runtime_error(why);
    std::ostringstream out, err;
    tool::NotifyWorld world{files, clock, *watch, signals, runner};
    std::thread notify([&] { tool::run_notify(world, tool::NotifyOptions{}, path, out, err); });
    // The start (reading the file) is not idle time.
    std::this_thread::sleep_for(chr::seconds{1});
    const double ours_before = thread_cpu_ns(notify.native_handle());
    const double theirs_before = process_cpu_ns(remind);
    std::this_thread::sleep_for(chr::seconds{idle_seconds});
    ours = (thread_cpu_ns(notify.native_handle()) - ours_before) / 1e6 * (3600.0 / idle_seconds);
    theirs = (process_cpu_ns(remind) - theirs_before) / 1e6 * (3600.0 / idle_seconds);
    signals.send('T');
    notify.join();
    ::kill(remind, SIGTERM);
    ::waitpid(remind, nullptr, 0);
    const std::string lines = out.str();
    wakes = static_cast<double>(std::count(lines.begin(), lines.end(), '\n'));
    if (theirs_before < 0) theirs = -1;
  }
  st.counters["notify_cpu_ms_per_hour"] = ours;
  st.counters["remind_cpu_ms_per_hour"] = theirs;
  st.counters["announced"] = wakes;
  std::remove(path.c_str());
  std::remove(rem.c_str());
  ::rmdir(dir.c_str());
}

// One round: the idle day on the test clock and the idle minute on the real one.
void register_round() {
  benchmark::RegisterBenchmark("BM_NotifyIdleDayTestClock", BM_NotifyIdleDayTestClock)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark("BM_NotifyIdleRealClock", BM_NotifyIdleRealClock)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) {
  bench::register_rounds(1, register_round);
  bench::TargetReporter reporter;
  bench::run_benchmarks(argc, argv, reporter);
  reporter.at_most("idle day on the test clock: wake-ups per hour beyond the due moments",
                   reporter.counter("BM_NotifyIdleDayTestClock", "extra_wakes_per_hour"), 2.0);
  reporter.at_most("60 idle s on the real clock: processor ms per hour",
                   reporter.counter("BM_NotifyIdleRealClock", "notify_cpu_ms_per_hour"), 10.0);
  reporter.no_target("beside it, remind -z: processor ms per hour",
                     reporter.counter("BM_NotifyIdleRealClock", "remind_cpu_ms_per_hour"));
  return reporter.exit_code();
}
