#pragma once
// The values the entry screens accept for the time, the day field and the
// date, as the stored forms of those fields. The entries check typed values
// with them; the companion tool checks stored records with the same rules.
// Comparisons are on characters in code order, which for digits is numeric.
#include <string_view>

#include "records/memlet_record.h"

namespace gm {

// An hour not below "00" and below "25", a minute below "60". There is no
// separate digit test.
inline constexpr std::string_view hour_below = "25";
inline constexpr std::string_view minute_below = "60";
constexpr bool time_part_accepted(std::string_view part, std::string_view below) {
  // Two digits compare as their numbers, the order of their text.
  if (part.size() == 2 && is_two_digits(part.data())) return two_digits(part.data()) < two_digits(below.data());
  return part >= "00" && part < below;
}

constexpr bool weekday_accepted(std::string_view weekday) { return weekday_number_of(weekday) != 0; }
constexpr bool week_accepted(char week) { return (week >= '1' && week <= '5') || week == '^'; }

// A date part is "^^", or two digits above `above` and below `below`: as
// text, "00" < part < "13" for a month; for two digits the order of their
// numbers.
struct DatePartLimits {
  int above;
  int below;
};
inline constexpr DatePartLimits month_limits{0, 13};
inline constexpr DatePartLimits day_limits{0, 32};
inline constexpr DatePartLimits year_limits{85, 100};

constexpr bool date_part_accepted(std::string_view part, DatePartLimits limits) {
  if (part.size() != 2) return false;
  if (part[0] == '^' && part[1] == '^') return true;
  const int value = two_digit_number(part.data());  // -1 unless two digits
  return value > limits.above && value < limits.below;
}

// A memlet's year in a file of the century: "^^", or two digits above "85"
// (century 19; the same as year_limits) or any two digits (century 20).
constexpr bool date_year_accepted(std::string_view part, Century century) {
  return (part.size() == 2 && part[0] == '^' && part[1] == '^') || memlet_year_accepted(century, part);
}

}  // namespace gm
