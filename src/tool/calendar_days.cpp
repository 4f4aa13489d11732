/*
 * Builds the calendar table, then lists its days in date order by trying 31 slots in each month
 * and keeping those that are filled.
 */
#include "tool/calendar_days.h"

#include "records/listing_day.h"

namespace gm::tool {

CalendarDays::CalendarDays() {
  build_calendar(table);
  // Room for 5124 days, enough for fourteen years of any length.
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

}  // namespace gm::tool
