/*
 * Works out the weekday and week of the month for each date of a century's table and answers
 * lookups from it. The build walks day by day from the first of January, writing one slot and then
 * stepping the date, its week counters and the weekday together. Building and lookup share one
 * index formula, so they agree on where a date lies. A table must be built before lookups in it
 * return anything but blanks.
 */
#include "records/calendar.h"

#include <algorithm>

namespace gm {
namespace {

// 1 January 1986 is a Wednesday, 1 January 2000 a Saturday.
constexpr int first_weekday(Century century) { return century == Century::c20 ? 6 : 3; }

void fill(Century century, std::span<CalendarDay> slots, int years) {
  // Blanking first also covers the slots the walk never reaches, such as day 00 or 31 April, so
  // they read as empty.
  std::fill(slots.begin(), slots.end(), CalendarDay{});
  YearOffsetDate date{1, 1, 1};
  int weekday_number = first_weekday(century);
  int week_of_month = 1;
  int day_in_week = 1;
  constexpr int first_index = CalendarTable::first_index;
  while (date.year_offset <= years) {
    // For 1 January of the first year this is (1 x 12 + 1) x 32 + 1 - 416 = 1; slot 0 is day 00.
    const int slot = CalendarTable::linear_index(date.year_offset, date.month, date.day) - first_index;
    slots[static_cast<std::size_t>(slot)] =
        CalendarDay{static_cast<char>('0' + weekday_number), static_cast<char>('0' + week_of_month)};
    // Stepping comes after the write, so the first date is stored too. 31 December of the last
    // year moves the offset past years, which ends the loop.
    advance_one_day(century, date, week_of_month, day_in_week);
    weekday_number = weekday_number == 7 ? 1 : weekday_number + 1;
  }
}

CalendarDay lookup(std::span<const CalendarDay> slots, int year_offset, int month, int day) {
  const int slot = CalendarTable::linear_index(year_offset, month, day) - CalendarTable::first_index;
  // Only the combined index is checked: day 32 of January lands on day 00 of February, which the
  // build leaves blank.
  if (slot < 0 || slot >= static_cast<int>(slots.size())) return CalendarDay{};
  return slots[static_cast<std::size_t>(slot)];
}

}  // namespace

bool is_leap_offset(int year_offset) { return is_leap_offset(Century::c19, year_offset); }

bool is_leap_offset(Century century, int year_offset) {
  // 01 = 2000, then every fourth offset (2100 lies outside the table).
  if (century == Century::c20) return year_offset >= 1 && (year_offset - 1) % 4 == 0;
  // 03 = 1988, then every fourth offset.
  return year_offset >= 3 && (year_offset - 3) % 4 == 0;
}

void advance_one_day(YearOffsetDate& date, int& week_of_month, int& day_in_week) {
  advance_one_day(Century::c19, date, week_of_month, day_in_week);
}

void advance_one_day(Century century, YearOffsetDate& date, int& week_of_month, int& day_in_week) {
  const int m = date.month;
  const int d = date.day;
  const bool leap = is_leap_offset(century, date.year_offset);
  bool new_month = true;
  if ((m == 1 || m == 3 || m == 5 || m == 7 || m == 8 || m == 10) && d == 31) {
    date.month = m + 1;
    date.day = 1;
  } else if (m == 2 && ((d == 29 && leap) || (d == 28 && !leap))) {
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
    // Day 8 of a month takes the count from 7 to 8, so it restarts at 1 and week 2 begins; days 29
    // to 31 are week 5.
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

void build_calendar(CalendarTable& table) { fill(Century::c19, table.day, CalendarTable::years); }

void build_calendar(CalendarTable20& table) { fill(Century::c20, table.day, CalendarTable20::years); }

CalendarDay lookup_calendar(const CalendarTable& table, int year_offset, int month, int day) {
  return lookup(table.day, year_offset, month, day);
}

CalendarDay lookup_calendar(const CalendarTable20& table, int year_offset, int month, int day) {
  return lookup(table.day, year_offset, month, day);
}

}  // namespace gm
