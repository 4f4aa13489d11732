// notify on the real clock: a memlet due at the next minute is announced
// within a second of it. Takes up to a minute of real time.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "notify_fixture.h"
#include "platform/system_clock.h"

namespace gm::tool::testing {
namespace {

// The real time at which the first whole line was written.
class FirstLineTime : public std::streambuf {
 public:
  // Both accessors and overflow take the mutex because notify writes on its own thread while the
  // test thread polls at(). The value is returned as a copy, so it stays valid after the lock is
  // released.
  std::optional<chr::system_clock::time_point> at() {
    std::lock_guard<std::mutex> lock(mutex_);
    return at_;
  }
  std::string line() {
    std::lock_guard<std::mutex> lock(mutex_);
    return line_;
  }

 protected:
  int overflow(int c) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // The first newline fixes the time. Once at_ is set, later characters are dropped, so line_
    // holds the first line without its newline.
    if (c == '\n' && !at_) at_ = chr::system_clock::now();
    else if (c != traits_type::eof() && !at_) line_ += static_cast<char>(c);
    return c;
  }

 private:
  std::mutex mutex_;
  std::optional<chr::system_clock::time_point> at_;
  std::string line_;
};

TEST(NotifyRealClock, AMemletDueAtTheNextMinuteIsAnnouncedWithinASecondOfIt) {
  test::TempDir dir;
  PosixFileLayer files;
  SystemClock clock;
  chr::sys_seconds minute = chr::ceil<chr::minutes>(clock.now());
  // With under three seconds left, the setup below might not finish in time, so the test aims a
  // minute later: at 09:29:58 ceil gives 09:30:00, and the target becomes 09:31:00.
  if (minute - clock.now() < chr::seconds{3}) minute += chr::minutes{1};
  const chr::local_seconds local = local_time_at(clock, minute);
  const chr::hh_mm_ss hms{local - chr::floor<chr::days>(local)};
  char time[8];
  std::snprintf(time, sizeof time, "%02d:%02d", static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()));
  write_file(files, "M.DAT", {make_control_record("000001"), memlet("000001", time, "", "^^^^^^", "On time")});

  PipeSignals signals;
  RecordingRunner runner(clock);
  std::string why;
  const std::unique_ptr<NameWatch> watch = watch_name("M.DAT", why);
  ASSERT_TRUE(watch) << why;
  FirstLineTime first;
  std::ostream out(&first);
  std::ostringstream err;
  NotifyWorld world{files, clock, *watch, signals, runner};
  std::atomic<int> code{-1};
  std::thread notify([&] { code = run_notify(world, NotifyOptions{}, "M.DAT", out, err); });
  // Gives up five seconds after the due minute, so a missing line fails the test instead of
  // hanging it; the stop signal is sent either way.
  while (!first.at() && chr::system_clock::now() < minute + chr::seconds{5})
    std::this_thread::sleep_for(chr::milliseconds{20});
  signals.send('T');
  // err has no lock, so it may be read only after the join.
  notify.join();
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(first.at()) << "nothing announced by " << time;
  const auto late = *first.at() - minute;
  EXPECT_GE(late, chr::seconds{0});
  EXPECT_LT(late, chr::seconds{1}) << chr::duration_cast<chr::milliseconds>(late).count() << " ms";
  EXPECT_EQ(first.line(), local_text(local).substr(0, 16) + "  000001  On time");
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace gm::tool::testing
