#pragma once
// Every day the listing knows in a file of the century, 1 January 1986 to
// 31 December 1999 or 1 January 2000 to 31 December 2099, each as the
// listing's ListingDay (weekday, week of month, date), in date order: the
// reference the falls-on rules and the calendar export are checked against.
#include <memory>
#include <vector>

#include "records/calendar.h"
#include "records/century.h"
#include "records/listing_day.h"

namespace gm::test {

struct CalendarDays {
  explicit CalendarDays(Century century = Century::c19) {
    if (century == Century::c20) {
      add_days<CalendarTable20>(century);
    } else {
      add_days<CalendarTable>(century);
    }
  }
  std::vector<ListingDay> days;

 private:
  template <typename Table>
  void add_days(Century century) {
    const auto table = std::make_unique<Table>();
    build_calendar(*table);
    days.reserve(static_cast<std::size_t>(Table::years) * 366);
    for (int year_offset = 1; year_offset <= Table::years; ++year_offset) {
      for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= 31; ++day) {
          const CalendarDay slot = lookup_calendar(*table, year_offset, month, day);
          if (slot.empty()) continue;
          ListingDay d;
          fill_listing_day(d, slot, century, year_offset, month, day);
          days.push_back(d);
        }
      }
    }
  }
};

}  // namespace gm::test
