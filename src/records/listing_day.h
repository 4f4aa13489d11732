#pragma once
// One day of a listing's range, and the up to 60 days of one listing.
#include <array>
#include <cstddef>

#include "records/calendar.h"
#include "records/field.h"

namespace gm {

struct ListingDay {
  Field<3> weekday_name;   // "MON" .. "SUN"
  char week_of_month;      // '1' .. '5'
  Field<2> date_month;     // the date, MMDDYY with the real year
  Field<2> date_day;
  Field<2> date_year;
  char has_entries;        // 'N', or 'Y' once a work record was written

  static constexpr unsigned char empty_mark = 0xFF;

  ListingDay() { set_empty(); }
  void set_empty() {
    weekday_name.fill(static_cast<char>(empty_mark));
    week_of_month = static_cast<char>(empty_mark);
    date_month.fill(static_cast<char>(empty_mark));
    date_day.fill(static_cast<char>(empty_mark));
    date_year.fill(static_cast<char>(empty_mark));
    has_entries = static_cast<char>(empty_mark);
  }
  bool in_use() const { return static_cast<unsigned char>(has_entries) != empty_mark; }
};
static_assert(sizeof(ListingDay) == 11);

inline constexpr std::size_t max_listing_days = 60;
using ListingDays = std::array<ListingDay, max_listing_days>;

// Fills day as in use for the date (year offset, month, day) whose calendar
// slot is given: the weekday name and week from the slot, the real year of
// the century (19 without one).
void fill_listing_day(ListingDay& day, CalendarDay slot, int year_offset, int month, int day_of_month);
void fill_listing_day(ListingDay& day, CalendarDay slot, Century century, int year_offset, int month,
                      int day_of_month);

}  // namespace gm
