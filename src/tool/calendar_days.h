#pragma once
// Every day the listing knows in a file of the century, 1 January 1986 to
// 31 December 1999 or 1 January 2000 to 31 December 2099, each as the
// listing's ListingDay (weekday, week of month, date), in date order.
#include <vector>

#include "records/calendar.h"
#include "records/listing_day.h"

namespace gm::tool {

struct CalendarDays {
  explicit CalendarDays(Century century = Century::c19);
  std::vector<ListingDay> days;
};

}  // namespace gm::tool
