#pragma once
// An RRULE value taken apart, keeping only what can have a memlet form:
// a daily, weekly, monthly or yearly rule that repeats every time (INTERVAL
// 1), narrowed by months, days of the month and weekdays counted from the
// start, ended by UNTIL or never. Every other rule is refused with a
// reason of its own.
#include <string>
#include <string_view>
#include <vector>

#include "tool/ics_values.h"

namespace gm::tool {

enum class Frequency { daily, weekly, monthly, yearly };

struct ByDay {
  int n = 0;        // 1 to 53: the n-th such weekday; 0: every one
  int weekday = 0;  // 1 MO to 7 SU
};

struct RecurrenceRule {
  Frequency frequency = Frequency::daily;
  std::vector<int> months;     // BYMONTH, 1 to 12
  std::vector<int> monthdays;  // BYMONTHDAY, 1 to 31
  std::vector<ByDay> days;     // BYDAY
  bool has_until = false;
  IcsTime until;
  std::string until_part;  // "UNTIL=19871231", as the rule gives it
};

// The two letters of a weekday, 1 MO to 7 SU.
std::string_view rfc_weekday_name(int weekday);

// Whether the rule's UNTIL is a time in UTC (ends in Z): only then do the
// offsets of the event's time zone matter to it.
bool until_in_utc(std::string_view rrule);

// False, with the reason, for a rule that cannot be read or has no memlet
// form, e.g. "INTERVAL=2 has no memlet form".
bool parse_rrule(std::string_view value, RecurrenceRule& rule, std::string& why);

}  // namespace gm::tool
