#pragma once
// The calendar of a century's years, 1986 to 1999 or 2000 to 2099: for
// every date its weekday and which occurrence of that weekday in its month
// it is, built once by stepping one day at a time from a known weekday, then
// only looked up.
#include <array>
#include <cstddef>
#include <span>

#include "records/century.h"

namespace gm {

// Weekday number ('1' Monday .. '7' Sunday) and week of month ('1'..'5'),
// or blanks for a date that does not exist.
struct CalendarDay {
  char weekday_number = ' ';
  char week_of_month = ' ';

  bool empty() const { return weekday_number == ' '; }
  friend bool operator==(const CalendarDay&, const CalendarDay&) = default;
};

// The running date of the build and of the range expansion. Unlike the
// clock's CalendarDate, which holds the real year, it holds the year offset
// (YY - 85, 01 = 1986; in century 20 YY + 1, 01 = 2000) as the calendar
// table is indexed by it.
struct YearOffsetDate {
  int year_offset = 1;
  int month = 1;
  int day = 1;
};

// Years x 12 months x 32 day slots (days 0 to 31 of each month): 14 years,
// 10,752 characters, for century 19; 100 years, 76,800 characters, for
// century 20.
//
// A slot is addressed by ((year offset x 12 + month) x 32 + day). That index
// starts at 416 for day 00 of January of the first year, so the array is
// indexed from there. Day 32 of a month is day 00 of the next month; day 32
// of December of the last year would be day 00 of January of the year after
// it, one past the table, and lookup_calendar answers every address outside
// the table as empty.
template <int Years>
struct CalendarTableOf {
  static constexpr int years = Years;
  static constexpr int slots = years * 12 * 32;
  static constexpr int first_index = (1 * 12 + 1) * 32;  // 01/00 of the first year

  std::array<CalendarDay, slots> day{};

  static constexpr int linear_index(int year_offset, int month, int day) {
    return (year_offset * 12 + month) * 32 + day;
  }
};
using CalendarTable = CalendarTableOf<14>;     // 1986 to 1999: 5,376 CalendarDays
using CalendarTable20 = CalendarTableOf<100>;  // 2000 to 2099
static_assert(sizeof(CalendarTable) == 2 * CalendarTable::slots);
static_assert(CalendarTable::linear_index(14, 12, 32) - CalendarTable::first_index ==
              CalendarTable::slots);
static_assert(CalendarTable20::linear_index(100, 12, 32) - CalendarTable20::first_index ==
              CalendarTable20::slots);

// Leap years by their offsets: every fourth year from 1988 on (century 19:
// 1988, 1992, 1996); every fourth year from 2000 on (century 20).
bool is_leap_offset(int year_offset);
bool is_leap_offset(Century century, int year_offset);

// Steps the running date to the next day. day_in_week counts the days of
// the current week of the month (1-7); week_of_month goes up when it passes
// 7; both restart at 1 when a new month begins. Without a century, 19.
void advance_one_day(YearOffsetDate& date, int& week_of_month, int& day_in_week);
void advance_one_day(Century century, YearOffsetDate& date, int& week_of_month, int& day_in_week);

// Fills every slot of a date that exists from 01/01/86 to 12/31/99, or from
// 01/01/00 to 12/31/99 of century 20.
void build_calendar(CalendarTable& table);
void build_calendar(CalendarTable20& table);

// The slot of a date, or empty; any arguments are safe.
CalendarDay lookup_calendar(const CalendarTable& table, int year_offset, int month, int day);
CalendarDay lookup_calendar(const CalendarTable20& table, int year_offset, int month, int day);

}  // namespace gm
