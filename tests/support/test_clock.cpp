/*
 * Simulates time for code that waits: a wait jumps the clock to the next event, or to its own end
 * when none is due. Events and zone offsets are kept sorted by moment, and waits take events from
 * the front. An event's action may add events or move the clock; set_clock also leaves a flag,
 * which the wait running the action turns into its result.
 */
#include "support/test_clock.h"

#include <poll.h>

#include <algorithm>
#include <stdexcept>

namespace gm::test {

namespace chr = std::chrono;

chr::local_seconds local(int year, unsigned month, unsigned day, int hour, int minute, int second) {
  const chr::local_days d{chr::year{year} / chr::month{month} / chr::day{day}};
  return d + chr::hours{hour} + chr::minutes{minute} + chr::seconds{second};
}

TestClock::TestClock(chr::local_seconds start, chr::seconds offset)
    : now_(chr::sys_seconds{start.time_since_epoch() - offset}) {
  // Reaches back to the earliest moment, so utc_offset has an entry to start from.
  offsets_.push_back({chr::sys_seconds::min(), offset});
}

chr::seconds TestClock::utc_offset(chr::sys_seconds at) {
  chr::seconds o = offsets_.front().second;
  // The last entry not after the moment wins, so the list must stay sorted.
  for (const auto& [from, offset] : offsets_)
    if (from <= at) o = offset;
  return o;
}

void TestClock::change_offset(chr::sys_seconds from, chr::seconds offset) {
  offsets_.push_back({from, offset});
  std::stable_sort(offsets_.begin(), offsets_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

void TestClock::at(chr::sys_seconds when, std::function<void()> action) {
  // After every event already set for the same moment or before.
  const auto at = std::upper_bound(events_.begin(), events_.end(), when,
                                   [](chr::sys_seconds t, const Event& e) { return t < e.when; });
  events_.insert(at, {when, std::move(action)});
}

void TestClock::set_clock(chr::sys_seconds to) {
  now_ = to;
  set_ = true;
}

namespace {

bool any_ready(std::span<WaitFor> fds) {
  std::vector<pollfd> polled;
  for (const WaitFor& w : fds) polled.push_back({w.fd, POLLIN, 0});
  const int n = ::poll(polled.data(), polled.size(), 0);
  bool any = false;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    fds[i].ready = n > 0 && polled[i].revents != 0;
    any = any || fds[i].ready;
  }
  return any;
}

}  // namespace

WatchClock::Woken TestClock::wait_until(chr::sys_seconds until, std::span<WaitFor> fds) {
  ++waits;
  for (;;) {
    if (any_ready(fds)) {
      idle_ = 0;
      return Woken::ready;
    }
    // Comparing with now_ as well runs overdue events even when until has already passed.
    if (!events_.empty() && events_.front().when <= std::max(until, now_)) {
      Event e = std::move(events_.front());
      // Removed before it runs, because the action may call at() and shift the list.
      events_.erase(events_.begin());
      now_ = std::max(now_, e.when);
      e.action();
      if (set_) {
        set_ = false;
        idle_ = 0;
        return Woken::clock_set;
      }
      // Polls again, as the action may have made a descriptor readable.
      continue;
    }
    if (events_.empty() && ++idle_ > max_idle_waits)
      throw std::runtime_error("the watcher waits on with nothing more to happen");
    now_ = std::max(now_, until);
    ++timed_waits;
    return Woken::time;
  }
}

}  // namespace gm::test
