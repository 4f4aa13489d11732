#include "listing/listing_days.h"

#include "ui/terminal.h"

namespace gm {

namespace {

CalendarDay lookup(ListingRun s, const YearOffsetDate& d) {
  return s.memlet.century == Century::c20 ? lookup_calendar(s.listing.calendar_20, d.year_offset, d.month, d.day)
                                   : lookup_calendar(s.listing.calendar, d.year_offset, d.month, d.day);
}

}  // namespace

void build_listing_days(ListingRun s, Field<6>& start_date, const Field<6>& end_date) {
  // The running date, as month, day and year offset.
  YearOffsetDate run{two_digits(start_date.data() + 4), two_digits(start_date.data()),
                    two_digits(start_date.data() + 2)};
  const YearOffsetDate end{two_digits(end_date.data() + 4), two_digits(end_date.data()),
                          two_digits(end_date.data() + 2)};
  auto later_than_end = [&] {
    if (run.year_offset != end.year_offset) return run.year_offset > end.year_offset;
    if (run.month != end.month) return run.month > end.month;
    return run.day > end.day;
  };

  std::size_t i = 0;
  for (;;) {
    CalendarDay slot = lookup(s, run);
    if (slot.empty()) {
      // Past the month's last day (or a start date that does not exist):
      // the first of the next month. A first of the month always exists, so
      // it is not tested again; its slot is only fetched for its weekday.
      run.day = 1;
      if (++run.month > 12) {
        run.month = 1;
        ++run.year_offset;
      }
      slot = lookup(s, run);
    }
    if (later_than_end()) break;
    if (i == max_listing_days) {
      show_message_and_wait(s, range_too_long);
      break;
    }
    fill_listing_day(s.listing.listing_days[i], slot, s.memlet.century, run.year_offset, run.month, run.day);
    ++i;
    ++run.day;
  }
  s.listing.day_index.build(s.listing.listing_days);
  put_two_digits(start_date.data(), run.month);
  put_two_digits(start_date.data() + 2, run.day);
  put_two_digits(start_date.data() + 4, run.year_offset);  // 100 and above: only the low digits
}

}  // namespace gm
