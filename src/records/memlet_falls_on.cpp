#include "records/memlet_falls_on.h"

namespace gm {

namespace {

bool part_matches(const Field<2>& memlet, const Field<2>& day) {
  return (memlet[0] == '^' && memlet[1] == '^') || (memlet[0] == day[0] && memlet[1] == day[1]);
}

}  // namespace

bool memlet_falls_on(const MemletRecord& memlet, const ListingDay& day) {
  // The first part that does not match ends the test.
  const Field<3>& w = memlet.weekday;
  if (!((w[0] == ' ' && w[1] == ' ' && w[2] == ' ') ||
        (w[0] == day.weekday_name[0] && w[1] == day.weekday_name[1] && w[2] == day.weekday_name[2])))
    return false;
  const char week = memlet.week_of_month[0];
  if (!(week == ' ' || week == day.week_of_month || week == '^')) return false;
  return part_matches(memlet.date_month, day.date_month) && part_matches(memlet.date_day, day.date_day) &&
         part_matches(memlet.date_year, day.date_year);
}

}  // namespace gm
