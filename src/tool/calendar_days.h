#pragma once
// Every day the listing knows, 1 January 1986 to 31 December 1999, each as
// the listing's ListingDay (weekday, week of month, date), in date order.
#include <vector>

#include "records/calendar.h"
#include "records/listing_day.h"

namespace gm::tool {

struct CalendarDays {
  CalendarDays();
  CalendarTable table;
  std::vector<ListingDay> days;
};

}  // namespace gm::tool
