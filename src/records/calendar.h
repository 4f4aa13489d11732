#pragma once
// The calendar of 1986 to 1999: for every date its weekday and which
// occurrence of that weekday in its month it is, built once by stepping one
// day at a time from a known weekday, then only looked up.
#include <array>
#include <cstddef>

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
// (YY - 85, 01 = 1986) as the calendar table is indexed by it.
struct YearOffsetDate {
  int year_offset = 1;
  int month = 1;
  int day = 1;
};

// 14 years x 12 months x 32 day slots (days 0 to 31 of each month),
// 10,752 characters.
//
// A slot is addressed by ((year offset x 12 + month) x 32 + day). That index
// starts at 416 for day 00 of January 1986, so the array is indexed from
// there. Day 32 of a month is day 00 of the next month; day 32 of December
// 1999 would be day 00 of January of year offset 15, one past the table, and
// lookup_calendar answers every address outside the table as empty.
struct CalendarTable {
  static constexpr int years = 14;
  static constexpr int slots = years * 12 * 32;        // 5,376 CalendarDays
  static constexpr int first_index = (1 * 12 + 1) * 32; // 01/00/86

  std::array<CalendarDay, slots> day{};

  static constexpr int linear_index(int year_offset, int month, int day) {
    return (year_offset * 12 + month) * 32 + day;
  }
};
static_assert(sizeof(CalendarTable) == 2 * CalendarTable::slots);
static_assert(CalendarTable::linear_index(14, 12, 32) - CalendarTable::first_index ==
              CalendarTable::slots);

// Leap years by their offsets: every fourth year from 1988 on.
bool is_leap_offset(int year_offset);

// Steps the running date to the next day. day_in_week counts the days of
// the current week of the month (1-7); week_of_month goes up when it passes
// 7; both restart at 1 when a new month begins.
void advance_one_day(YearOffsetDate& date, int& week_of_month, int& day_in_week);

// Fills every slot of a date that exists from 01/01/86 to 12/31/99.
void build_calendar(CalendarTable& table);

// The slot of a date, or empty; any arguments are safe.
CalendarDay lookup_calendar(const CalendarTable& table, int year_offset, int month, int day);

}  // namespace gm
