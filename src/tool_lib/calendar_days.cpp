/*
 * Flattens the calendar table into one list in date order: it tries days 1 to 31 of every month,
 * and the slots the table leaves empty drop out.
 */
#include "tool_lib/calendar_days.h"

namespace gm::tool {
namespace {

void put_two_digits(char* p, int value) {
  p[0] = static_cast<char>('0' + value / 10 % 10);
  p[1] = static_cast<char>('0' + value % 10);
}

}  // namespace

CalendarDays::CalendarDays() {
  static constexpr const char* names[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
  build_calendar(table);
  days.reserve(14 * 366);
  for (int year_offset = 1; year_offset <= CalendarTable::years; ++year_offset) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) {
        const CalendarDay slot = lookup_calendar(table, year_offset, month, day);
        if (slot.empty()) continue;
        ListingDay d;
        // The weekday is a character counted from '1', so '1' gives MON and '7' gives SUN.
        d.weekday_name.assign(names[slot.weekday_number - '1']);
        d.week_of_month = slot.week_of_month;
        put_two_digits(d.date_month.data(), month);
        put_two_digits(d.date_day.data(), day);
        // Offsets start at 1, so the first year is written as 86.
        put_two_digits(d.date_year.data(), year_offset + 85);
        d.has_entries = 'N';
        days.push_back(d);
      }
    }
  }
}

}  // namespace gm::tool
