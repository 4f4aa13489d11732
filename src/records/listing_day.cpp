/*
 * Turns a calendar slot and its date numbers into the character fields of a listing day.
 */
#include "records/listing_day.h"

#include "records/memlet_record.h"

namespace gm {

void fill_listing_day(ListingDay& day, CalendarDay slot, int year_offset, int month, int day_of_month) {
  fill_listing_day(day, slot, Century::c19, year_offset, month, day_of_month);
}

void fill_listing_day(ListingDay& day, CalendarDay slot, Century century, int year_offset, int month,
                      int day_of_month) {
  // A blank slot gives ' ' - '1' = -17, outside the names, so the weekday becomes three spaces.
  const int number = slot.weekday_number - '1';
  day.weekday_name.assign(number >= 0 && number < 7 ? weekday_names[static_cast<std::size_t>(number)] : "   ");
  day.week_of_month = slot.week_of_month;
  put_two_digits(day.date_month.data(), month);
  put_two_digits(day.date_day.data(), day_of_month);
  put_two_digits(day.date_year.data(), two_digit_year_of(century, year_offset));
  // This also overwrites the empty mark in has_entries, which is what makes in_use() true.
  day.has_entries = 'N';
}

}  // namespace gm
