#pragma once
// The expansion of a listing's date range into its days.
#include "records/calendar.h"
#include "records/listing_day.h"
#include "listing/listing_state.h"

namespace gm {

inline constexpr std::string_view range_too_long =
    "CANNOT HAVE A RANGE > 60 DAYS-HIT ENTER TO CONTINUE";

// start_date and end_date are MMDDYY with the year offset (YY - 85, or YY + 1
// in century 20) in place
// of YY. Fills s.listing.listing_days from the first entry on (the caller
// sets them empty first); start_date is the running date and is left one
// past the last day expanded. More than 60 days: the message, a wait, and
// the first 60 days. The days are then indexed for the walk.
void build_listing_days(ListingRun s, Field<6>& start_date, const Field<6>& end_date);

}  // namespace gm
