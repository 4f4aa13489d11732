#include "listing/listing_days.h"

#include "screens/terminal.h"

namespace gm {

void fill_listing_day(ListingDay& day, CalendarDay slot, int year_offset, int month, int day_of_month) {
  const int number = slot.weekday_number - '1';
  day.weekday_name.assign(number >= 0 && number < 7 ? weekday_names[static_cast<std::size_t>(number)] : "   ");
  day.week_of_month = slot.week_of_month;
  put_two_digits(day.date_month.data(), month);
  put_two_digits(day.date_day.data(), day_of_month);
  put_two_digits(day.date_year.data(), year_offset + 85);
  day.has_entries = 'N';
}

void build_listing_days(RunState& s, Field<6>& start_date, const Field<6>& end_date) {
  // The running date, as month, day and year offset.
  CalendarDate2 run{two_digits(start_date.data() + 4), two_digits(start_date.data()),
                    two_digits(start_date.data() + 2)};
  const CalendarDate2 end{two_digits(end_date.data() + 4), two_digits(end_date.data()),
                          two_digits(end_date.data() + 2)};
  auto later_than_end = [&] {
    if (run.year_offset != end.year_offset) return run.year_offset > end.year_offset;
    if (run.month != end.month) return run.month > end.month;
    return run.day > end.day;
  };

  std::size_t i = 0;
  for (;;) {
    CalendarDay slot = lookup_calendar(s.listing.calendar, run.year_offset, run.month, run.day);
    if (slot.empty()) {
      // Past the month's last day (or a start date that does not exist):
      // the first of the next month. A first of the month always exists, so
      // it is not tested again; its slot is only fetched for its weekday.
      run.day = 1;
      if (++run.month > 12) {
        run.month = 1;
        ++run.year_offset;
      }
      slot = lookup_calendar(s.listing.calendar, run.year_offset, run.month, run.day);
    }
    if (later_than_end()) break;
    if (i == max_listing_days) {
      show_message_and_wait(s, range_too_long);
      break;
    }
    fill_listing_day(s.listing.listing_days[i], slot, run.year_offset, run.month, run.day);
    ++i;
    ++run.day;
  }
  s.listing.day_index.build(s.listing.listing_days);
  put_two_digits(start_date.data(), run.month);
  put_two_digits(start_date.data() + 2, run.day);
  put_two_digits(start_date.data() + 4, run.year_offset);
}

}  // namespace gm
