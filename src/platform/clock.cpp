#include "platform/clock.h"

#include <algorithm>

namespace gm {

namespace chr = std::chrono;

CalendarDate WatchClock::today() {
  const chr::year_month_day ymd{chr::floor<chr::days>(local_time_at(*this, now()))};
  return CalendarDate{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                      static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

chr::local_seconds local_time_at(WatchClock& clock, chr::sys_seconds at) {
  return chr::local_seconds{at.time_since_epoch() + clock.utc_offset(at)};
}

chr::sys_seconds first_moment_at(WatchClock& clock, chr::local_seconds local) {
  // Local time as if it were UTC; the moment lies within a day of it, and
  // no zone changes its offset more than once a day.
  const chr::sys_seconds naive{local.time_since_epoch()};
  const chr::seconds offsets[] = {clock.utc_offset(naive - chr::days{1}), clock.utc_offset(naive),
                                  clock.utc_offset(naive + chr::days{1})};
  bool found = false;
  chr::sys_seconds best{};
  for (const chr::seconds o : offsets) {
    const chr::sys_seconds t = naive - o;
    if (local_time_at(clock, t) == local && (!found || t < best)) {
      best = t;
      found = true;
    }
  }
  if (found) return best;
  // A gap: find the moment the clock jumped over `local`, the first one
  // whose local time lies past it.
  chr::sys_seconds low = naive - *std::max_element(std::begin(offsets), std::end(offsets));
  chr::sys_seconds high = naive - *std::min_element(std::begin(offsets), std::end(offsets));
  if (local_time_at(clock, high) < local) high += chr::days{1};
  while (high - low > chr::seconds{1}) {
    const chr::sys_seconds mid = low + (high - low) / 2;
    (local_time_at(clock, mid) > local ? high : low) = mid;
  }
  return high;
}

}  // namespace gm
