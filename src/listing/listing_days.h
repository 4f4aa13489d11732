#pragma once
// The expansion of a listing's date range into its days.
#include "listing/calendar.h"
#include "listing/listing_day.h"
#include "screens/run_state.h"

namespace gm {

// Fills day as in use for the date (year offset, month, day) whose calendar
// slot is given: the weekday name and week from the slot, the real year.
void fill_listing_day(ListingDay& day, CalendarDay slot, int year_offset, int month, int day_of_month);

inline constexpr std::string_view range_too_long =
    "CANNOT HAVE A RANGE > 60 DAYS-HIT ENTER TO CONTINUE";

// start_date and end_date are MMDDYY with the year offset (YY - 85) in place
// of YY. Fills s.listing.listing_days from the first entry on (the caller
// sets them empty first); start_date is the running date and is left one
// past the last day expanded. More than 60 days: the message, a wait, and
// the first 60 days. The days are then indexed for the walk.
void build_listing_days(RunState& s, Field<6>& start_date, const Field<6>& end_date);

}  // namespace gm
