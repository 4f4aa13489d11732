/*
 * Shifts calendar times between UTC and wall clocks by adding offsets to clock seconds. The local
 * zone is asked for its offset at the moment in question; a TZID's zone yields only a lowest and a
 * highest.
 */
#include "tool/import_zone.h"

#include <cstdio>

namespace gm::tool {

IcsTime utc_to_local(const IcsTime& utc, LocalZone& zone) {
  const long long moment = utc.clock_seconds();
  return IcsTime::from_clock_seconds(moment + zone.utc_offset(moment), false);
}

// Samples the offset every 24 hours, 366 times, stopping at the first that differs from the
// start's.
bool steady_offset(LocalZone& zone, const IcsTime& utc_start, long& first, long& other) {
  const long long start = utc_start.clock_seconds();
  first = zone.utc_offset(start);
  for (int day = 1; day <= 366; ++day) {
    other = zone.utc_offset(start + static_cast<long long>(day) * 86400);
    if (other != first) return false;
  }
  return true;
}

// The sign is split off first, or both parts would carry a minus: -19800 gives 19800, then 5 and
// 30, "UTC-05:30".
std::string offset_text(long seconds) {
  const long magnitude = seconds < 0 ? -seconds : seconds;
  char text[24];
  std::snprintf(text, sizeof text, "UTC%c%02ld:%02ld", seconds < 0 ? '-' : '+', magnitude / 3600,
                magnitude / 60 % 60);
  return text;
}

ClockRange until_in_event_zone(const IcsTime& until, const IcsTime& dtstart, std::string_view tzid,
                               const IcsZones& zones, LocalZone& zone) {
  const long long u = until.clock_seconds();
  // Written as a wall-clock time (or a date), or an event of UTC itself.
  if (!until.utc || dtstart.utc) return {u, u};
  if (tzid.empty()) {
    const long offset = zone.utc_offset(u);
    return {u + offset, u + offset};
  }
  const auto known = zones.find(tzid);
  if (known == zones.end()) return {u - 12 * 3600, u + 14 * 3600};
  // Offsets of 3600 and 7200 make a range one hour wide.
  return {u + known->second.lowest, u + known->second.highest};
}

}  // namespace gm::tool
