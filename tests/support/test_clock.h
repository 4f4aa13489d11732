#pragma once
// A clock for tests that wait: time moves only when the watcher waits, and
// straight to the moment it waits for, so a day passes in no real time.
// Things happen at set moments (a memlet added, the clock set, a signal):
// each runs once a wait reaches its moment. The local zone is UTC shifted by
// offsets that can change at given moments (daylight saving time).
#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace gm::test {

class TestClock : public WatchClock {
 public:
  // Starts at a local time with this offset from UTC.
  explicit TestClock(std::chrono::local_seconds start, std::chrono::seconds offset = std::chrono::seconds{0});

  std::chrono::sys_seconds now() override { return now_; }
  std::chrono::seconds utc_offset(std::chrono::sys_seconds at) override;
  // Any descriptor already readable ends the wait at once; otherwise time
  // moves to the next thing due to happen, or to `until`.
  Woken wait_until(std::chrono::sys_seconds until, std::span<WaitFor> fds) override;

  // From the moment on, local time is `offset` ahead of UTC.
  void change_offset(std::chrono::sys_seconds from, std::chrono::seconds offset);
  // The moment the local clock first shows `local`.
  std::chrono::sys_seconds moment(std::chrono::local_seconds local) { return first_moment_at(*this, local); }

  // Runs `action` once a wait reaches the moment, the clock then reading
  // that moment (or later, when an earlier action moved it on); actions of
  // one moment run in the order given.
  void at(std::chrono::sys_seconds when, std::function<void()> action);
  void at_local(std::chrono::local_seconds when, std::function<void()> action) { at(moment(when), std::move(action)); }
  // Inside an action: the clock is set to a moment (the wait ends as the
  // kernel's cancelled timer ends it), or the machine resumes from a
  // suspend at one (the timer fires late).
  void set_clock(std::chrono::sys_seconds to);
  void resume_at(std::chrono::sys_seconds to) { now_ = to; }

  // The waits that ended, and how many ended with time alone.
  int waits = 0;
  int timed_waits = 0;
  // A wait that would go on with nothing more to happen fails the test
  // after this many waits in a row.
  int max_idle_waits = 100000;

 private:
  struct Event {
    std::chrono::sys_seconds when;
    std::function<void()> action;
  };
  std::chrono::sys_seconds now_;
  std::vector<std::pair<std::chrono::sys_seconds, std::chrono::seconds>> offsets_;  // by moment
  std::vector<Event> events_;  // in the order given
  bool set_ = false;
  int idle_ = 0;
};

// A local time from its parts, for test tables: local(2027, 1, 15, 9, 30).
std::chrono::local_seconds local(int year, unsigned month, unsigned day, int hour = 0, int minute = 0,
                                 int second = 0);

}  // namespace gm::test
