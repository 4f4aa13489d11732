#pragma once
// Days of any year from 1900 to 2199, from the real calendar, in the form
// the falls-on rule reads: weekday name, week of month, MM and DD (and the
// year's last two digits), with the four-digit year beside it.
#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

#include "records/listing_day.h"

namespace gm::tool {

inline constexpr int agenda_first_year = 1900;
inline constexpr int agenda_last_year = 2199;

struct AgendaDay {
  ListingDay day;
  int year = 0;
  std::chrono::sys_days date;
};

// The day of a real date (any year std::chrono knows).
AgendaDay agenda_day(std::chrono::sys_days date);
// count days from first on.
std::vector<AgendaDay> agenda_days(std::chrono::sys_days first, int count);

// "YYYY-MM-DD" naming a date that exists; nothing for any other text.
std::optional<std::chrono::sys_days> parse_iso_date(std::string_view text);

}  // namespace gm::tool
