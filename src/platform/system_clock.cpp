/*
 * Reads the real-time clock and the local zone, and sleeps on a timer descriptor polled together
 * with the caller's descriptors. The timer is made when a wait finds none, set afresh for each
 * wait and closed by the destructor. When it cannot be set, the same poll runs with a timeout
 * worked out from now().
 */
#include "platform/system_clock.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <vector>

namespace gm {

namespace chr = std::chrono;

SystemClock::~SystemClock() {
  if (timer_ >= 0) ::close(timer_);
}

CalendarDate SystemClock::today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return {};
  return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

chr::sys_seconds SystemClock::now() {
  return chr::floor<chr::seconds>(chr::system_clock::now());
}

chr::seconds SystemClock::utc_offset(chr::sys_seconds at) {
  const std::time_t t = static_cast<std::time_t>(at.time_since_epoch().count());
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return chr::seconds{0};
  // Seconds east of UTC, daylight saving included: 7200 where local time is two hours ahead.
  return chr::seconds{local.tm_gmtoff};
}

WatchClock::Woken SystemClock::wait_until(chr::sys_seconds until, std::span<WaitFor> fds) {
  if (timer_ < 0) timer_ = ::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
  itimerspec due{};
  // A zero value would disarm the timer: a moment at or before the epoch
  // fires at once instead.
  due.it_value.tv_sec = std::max<std::time_t>(0, until.time_since_epoch().count());
  if (due.it_value.tv_sec == 0) due.it_value.tv_nsec = 1;
  const bool armed = timer_ >= 0 && ::timerfd_settime(timer_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET,
                                                      &due, nullptr) == 0;
  std::vector<pollfd> polled;
  polled.reserve(fds.size() + 1);
  for (const WaitFor& w : fds) polled.push_back({w.fd, POLLIN, 0});
  // The timer goes last, so that polled[i] still matches fds[i] and back() is the timer.
  if (armed) polled.push_back({timer_, POLLIN, 0});
  // Without a timer (none could be made) the wait is a poll with a timeout.
  int timeout = -1;
  if (!armed) {
    const auto left = until - now();
    timeout = left <= chr::seconds{0} ? 0 : static_cast<int>(std::min<long long>(left.count(), 86400) * 1000);
  }
  int n;
  do n = ::poll(polled.data(), polled.size(), timeout);
  while (n < 0 && errno == EINTR);
  bool any = false;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    // poll reports a hang-up or an error unasked; if they did not count as ready, such a wake
    // would pass for Woken::time.
    fds[i].ready = n > 0 && (polled[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    any = any || fds[i].ready;
  }
  if (armed && n > 0 && polled.back().revents != 0) {
    std::uint64_t expiries = 0;
    // Reading the timer fails with ECANCELED after the clock was set. That outranks ready
    // descriptors, whose flags are already filled in.
    if (::read(timer_, &expiries, sizeof expiries) < 0 && errno == ECANCELED) return Woken::clock_set;
  }
  return any ? Woken::ready : Woken::time;
}

}  // namespace gm
