#include "records/memlet_falls_on.h"

namespace gm {

namespace {

bool part_matches(const Field<2>& memlet, const Field<2>& day) {
  return (memlet[0] == '^' && memlet[1] == '^') || (memlet[0] == day[0] && memlet[1] == day[1]);
}

// The rule itself. year_digits is the day's year as two digits, or null
// for a year that has none: then only a wildcard year matches.
bool falls_on(const MemletRecord& memlet, const ListingDay& day, const Field<2>* year_digits) {
  // The first part that does not match ends the test.
  const Field<3>& w = memlet.weekday;
  if (!((w[0] == ' ' && w[1] == ' ' && w[2] == ' ') ||
        (w[0] == day.weekday_name[0] && w[1] == day.weekday_name[1] && w[2] == day.weekday_name[2])))
    return false;
  const char week = memlet.week_of_month[0];
  if (!(week == ' ' || week == day.week_of_month || week == '^')) return false;
  if (!(part_matches(memlet.date_month, day.date_month) && part_matches(memlet.date_day, day.date_day)))
    return false;
  const Field<2>& y = memlet.date_year;
  if (y[0] == '^' && y[1] == '^') return true;
  return year_digits != nullptr && y[0] == (*year_digits)[0] && y[1] == (*year_digits)[1];
}

}  // namespace

bool memlet_falls_on(const MemletRecord& memlet, const ListingDay& day) {
  return falls_on(memlet, day, &day.date_year);
}

bool memlet_falls_on_year(const MemletRecord& memlet, const ListingDay& day, int year, Century century) {
  if (!year_in_century(century, year)) return falls_on(memlet, day, nullptr);
  Field<2> digits;
  put_two_digits(digits.data(), year - century_base(century));
  return falls_on(memlet, day, &digits);
}

}  // namespace gm
