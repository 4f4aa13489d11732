#pragma once
// When each memlet falls due for notify: the days it falls on by the
// agenda's rule, its time on each (24:MM is 00:MM of the next day), and the
// moment it is announced, --before minutes earlier, or an untimed one at
// the start of the day.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "records/century.h"
#include "records/memlet_record.h"
#include "tool/agenda_days.h"

namespace gm::tool {

// What a memlet's two-digit year means in the file read, as the agenda
// reads it: YY is 19YY or 20YY by the file's century, a wildcard year is
// every year.
struct YearRule {
  Century century = Century::c19;  // the file's: a given year YY is 19YY or 20YY
  bool falls_on(const MemletRecord& memlet, const AgendaDay& day) const;
};

struct NotifyTiming {
  int before_minutes = 0;
  int day_start_minutes = 8 * 60;
};

// One memlet on one day.
struct Occurrence {
  std::chrono::sys_seconds due;     // the moment it is announced
  std::chrono::sys_days day;        // the day it falls on
  std::chrono::local_seconds when;  // its own local date and time; untimed: the day at 00:00
  bool timed = false;
  std::uint32_t memlet = 0;         // its place among the memlets
};

// The memlet's time in minutes after the start of its day (00:00 to 24:59),
// or -1 when it has none.
int memlet_minutes(std::string_view record);

// Every occurrence of the memlets (stored records, in key order) on the
// days from first to last, by due moment and then key order. The moments
// are the clock's: a local time in a daylight-saving gap becomes the first
// moment after it, one in an overlap its first occurrence.
std::vector<Occurrence> occurrences_between(const std::vector<std::string>& memlets, const YearRule& rule,
                                            const NotifyTiming& timing, WatchClock& clock,
                                            std::chrono::sys_days first, std::chrono::sys_days last);

}  // namespace gm::tool
