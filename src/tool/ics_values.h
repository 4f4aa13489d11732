#pragma once
// The DATE, DATE-TIME and DURATION values of iCalendar.
#include <chrono>
#include <string_view>

namespace gm::tool {

// A DATE (no time of day) or a DATE-TIME: a wall-clock time, floating or
// in the zone of its TZID, or UTC when it ends in Z.
struct IcsTime {
  std::chrono::sys_days date{};
  bool has_time = false;
  int seconds = 0;  // of the day, 0 to 86399 (86400 for a leap second)
  bool utc = false;

  int hour() const { return seconds / 3600; }
  int minute() const { return seconds / 60 % 60; }
  // The same moment as seconds since 1970 on its own clock (wall clock or UTC).
  long long clock_seconds() const {
    return static_cast<long long>(date.time_since_epoch().count()) * 86400 + seconds;
  }
  static IcsTime from_clock_seconds(long long s, bool utc);
};

// YYYYMMDD, or YYYYMMDDTHHMMSS with an optional Z, naming a day that exists
// and a time of 00:00:00 to 23:59:60. False for anything else.
bool parse_ics_time(std::string_view value, IcsTime& out);

// [+-]P followed by weeks (nW) or days and a time (nDTnHnMnS), as seconds.
bool parse_ics_duration(std::string_view value, long long& seconds);

}  // namespace gm::tool
