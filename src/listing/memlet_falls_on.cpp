/*
 * Decides whether a memlet's date pattern covers one day: weekday, week, month, day and year must
 * each hold either their wildcard or the day's own value.
 */
#include "listing/memlet_falls_on.h"

namespace gm {

bool memlet_falls_on(const MemletRecord& memlet, const ListingDay& day) {
  // The first part that does not match ends the test.
  if (!(memlet.weekday == "   " || memlet.weekday == day.weekday_name)) return false;
  const char week = memlet.week_of_month[0];
  if (!(week == ' ' || week == day.week_of_month || week == '^')) return false;
  // "^^" here with date_day "15" matches the 15th in every month.
  if (!(memlet.date_month == "^^" || memlet.date_month == day.date_month)) return false;
  if (!(memlet.date_day == "^^" || memlet.date_day == day.date_day)) return false;
  if (!(memlet.date_year == "^^" || memlet.date_year == day.date_year)) return false;
  return true;
}

}  // namespace gm
