#pragma once
// Every day the listing knows, 1 January 1986 to 31 December 1999, each as
// the listing's ListingDay (weekday, week of month, date), in date order:
// the reference the calendar export's rules are checked against.
#include <vector>

#include "records/calendar.h"
#include "records/listing_day.h"

namespace gm::test {

struct CalendarDays {
  CalendarDays() {
    build_calendar(table);
    days.reserve(14 * 366);
    for (int year_offset = 1; year_offset <= CalendarTable::years; ++year_offset) {
      for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= 31; ++day) {
          const CalendarDay slot = lookup_calendar(table, year_offset, month, day);
          if (slot.empty()) continue;
          ListingDay d;
          fill_listing_day(d, slot, year_offset, month, day);
          days.push_back(d);
        }
      }
    }
  }
  CalendarTable table;
  std::vector<ListingDay> days;
};

}  // namespace gm::test
