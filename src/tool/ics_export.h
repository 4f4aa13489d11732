#pragma once
// A memlet as an iCalendar (RFC 5545) VEVENT whose occurrences are exactly
// the days on which the listing puts it (docs/gomemlet-tool.md has the
// mapping). Text is turned from code page 437 into UTF-8.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "records/memlet_record.h"
#include "tool/calendar_days.h"

namespace gm::tool {

struct IcsRecurrence {
  const ListingDay* first = nullptr;  // the first day it falls on; none: no day at all
  bool single = false;                // exactly one day: no RRULE
  std::string rrule;                  // the RRULE value, "FREQ=...", when not single
};

// Whether the memlet's time can be a DTSTART time (00:00-23:59, digits).
bool has_ics_time(const MemletRecord& memlet);
IcsRecurrence ics_recurrence(const MemletRecord& memlet, const CalendarDays& calendar);

// DTSTART's property line (without CRLF), e.g. "DTSTART;VALUE=DATE:19861225"
// or "DTSTART:19861225T093000".
std::string ics_dtstart(const MemletRecord& memlet, const ListingDay& first);

// TEXT escaping: backslash, semicolon, comma and line ends.
std::string ics_escape_text(std::string_view utf8);
// A content line folded at 75 octets, never inside a UTF-8 character, each
// piece ended by CRLF.
std::string ics_fold(std::string_view line);

// The whole VEVENT, folded, or nothing when the memlet falls on no day.
// uid_name is the file's name; dtstamp a UTC date-time "YYYYMMDDTHHMMSSZ".
std::optional<std::string> ics_event(const MemletRecord& memlet, const CalendarDays& calendar,
                                     std::string_view uid_name, std::string_view dtstamp);

std::string ics_calendar_begin();
std::string ics_calendar_end();

}  // namespace gm::tool
