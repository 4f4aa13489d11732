/*
 * Walks the century's calendar table by year, month and day, so that the days kept come out in
 * date order.
 */
#include "tool/calendar_days.h"

#include <memory>

#include "records/listing_day.h"

namespace gm::tool {
namespace {

template <typename Table>
void add_days(Century century, std::vector<ListingDay>& days) {
  const auto table = std::make_unique<Table>();
  build_calendar(*table);
  // 366 days a year is room enough even if each were a leap year.
  days.reserve(static_cast<std::size_t>(Table::years) * 366);
  // Offsets count from 1, which is 1986 in century 19 and 2000 in century 20.
  for (int year_offset = 1; year_offset <= Table::years; ++year_offset) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) {
        const CalendarDay slot = lookup_calendar(*table, year_offset, month, day);
        // A date its month lacks, such as 31 April, has no day to add.
        if (slot.empty()) continue;
        ListingDay d;
        fill_listing_day(d, slot, century, year_offset, month, day);
        days.push_back(d);
      }
    }
  }
}

}  // namespace

CalendarDays::CalendarDays(Century century) {
  if (century == Century::c20) {
    add_days<CalendarTable20>(century, days);
  } else {
    add_days<CalendarTable>(century, days);
  }
}

}  // namespace gm::tool
