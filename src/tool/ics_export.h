#pragma once
// A memlet as an iCalendar (RFC 5545) VEVENT whose occurrences are exactly
// the days on which the listing puts it (docs/gomemlet-tool.md has the
// mapping). Text is turned from code page 437 into UTF-8.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include "records/memlet_record.h"
#include "tool/agenda_days.h"

namespace gm::tool {

// The days an export looks at for a memlet's first days: from the first
// day of the listing, 1 January 1986, to the last the agenda knows.
struct IcsCalendar {
  static constexpr int first_year = 1986;
  IcsCalendar();
  std::vector<AgendaDay> days;
  // The position of 1 January of a year from first_year to agenda_last_year.
  std::size_t first_of_year(int year) const;

 private:
  std::vector<std::size_t> year_starts_;
};

struct IcsRecurrence {
  std::optional<AgendaDay> first;  // the first day it falls on; none: no day at all
  bool single = false;             // exactly one day: no RRULE
  std::string rrule;               // the RRULE value, "FREQ=...", when not single
};

// Whether the memlet's number is six digits, as a UID must be made of.
bool has_ics_number(const MemletRecord& memlet);
// Whether the memlet's time can be a DTSTART time (00:00-23:59, digits).
bool has_ics_time(const MemletRecord& memlet);
// A memlet of a given year (a year of the file's century) recurs up to the
// end of that year; one of a wildcard year from the century's first year
// on, without end, or up to the end of until_year when it is not 0.
IcsRecurrence ics_recurrence(const MemletRecord& memlet, const IcsCalendar& calendar, int until_year = 0,
                             Century century = Century::c19);

// DTSTART's property line (without CRLF), e.g. "DTSTART;VALUE=DATE:19861225"
// or "DTSTART:19861225T093000".
std::string ics_dtstart(const MemletRecord& memlet, const AgendaDay& first);

// TEXT escaping: backslash, semicolon, comma and line ends.
std::string ics_escape_text(std::string_view utf8);
// A content line folded at 75 octets, never inside a UTF-8 character, each
// piece ended by CRLF.
std::string ics_fold(std::string_view line);

// The whole VEVENT, folded, or nothing when the memlet falls on no day or
// its number is not six digits.
// uid_name is the file's name; dtstamp a UTC date-time "YYYYMMDDTHHMMSSZ".
std::optional<std::string> ics_event(const MemletRecord& memlet, const IcsCalendar& calendar,
                                     std::string_view uid_name, std::string_view dtstamp,
                                     int until_year = 0, Century century = Century::c19);

std::string ics_calendar_begin();
std::string ics_calendar_end();

}  // namespace gm::tool
