/*
 * Builds the calendar by walking a running date day by day and storing each day's weekday and week
 * in its slot. The weekday cycles without regard to months, while advance_one_day moves the date
 * and the week counters together. Lookups use the same index formula as the build.
 */
#include "records/calendar.h"

namespace gm {

bool is_leap_offset(int year_offset) {
  // 03 = 1988, then every fourth offset.
  return year_offset >= 3 && (year_offset - 3) % 4 == 0;
}

void advance_one_day(YearOffsetDate& date, int& week_of_month, int& day_in_week) {
  const int m = date.month;
  const int d = date.day;
  bool new_month = true;
  if ((m == 1 || m == 3 || m == 5 || m == 7 || m == 8 || m == 10) && d == 31) {
    date.month = m + 1;
    date.day = 1;
  } else if (m == 2 && ((d == 29 && is_leap_offset(date.year_offset)) ||
                        (d == 28 && !is_leap_offset(date.year_offset)))) {
    date.month = 3;
    date.day = 1;
  } else if ((m == 4 || m == 6 || m == 9 || m == 11) && d == 30) {
    date.month = m + 1;
    date.day = 1;
  } else if (m == 12 && d == 31) {
    date.month = 1;
    date.day = 1;
    date.year_offset += 1;
  } else {
    new_month = false;
    date.day = d + 1;
    // From day 7 to day 8 the counter would reach 8, so it restarts at 1 and week 1 becomes week
    // 2.
    if (++day_in_week > 7) {
      day_in_week = 1;
      ++week_of_month;
    }
  }
  if (new_month) {
    week_of_month = 1;
    day_in_week = 1;
  }
}

void build_calendar(CalendarTable& table) {
  table.day.fill(CalendarDay{});
  YearOffsetDate date{1, 1, 1};
  int weekday_number = 3;  // 1 January 1986 is a Wednesday
  int week_of_month = 1;
  int day_in_week = 1;
  // Stepping on from 12/31/99 makes the offset 15, which ends the walk.
  while (date.year_offset <= CalendarTable::years) {
    const int slot =
        CalendarTable::linear_index(date.year_offset, date.month, date.day) - CalendarTable::first_index;
    table.day[static_cast<std::size_t>(slot)] =
        CalendarDay{static_cast<char>('0' + weekday_number), static_cast<char>('0' + week_of_month)};
    advance_one_day(date, week_of_month, day_in_week);
    weekday_number = weekday_number == 7 ? 1 : weekday_number + 1;
  }
}

CalendarDay lookup_calendar(const CalendarTable& table, int year_offset, int month, int day) {
  const int slot = CalendarTable::linear_index(year_offset, month, day) - CalendarTable::first_index;
  // Only the slot is checked, not the date: 02/30/86 gives slot 62, inside the table, and comes
  // back blank because the build never wrote it.
  if (slot < 0 || slot >= static_cast<int>(table.day.size())) return CalendarDay{};
  return table.day[static_cast<std::size_t>(slot)];
}

}  // namespace gm
