#pragma once
// The entries of the listing request screen. Each enters its field until
// the value is accepted or Esc is pressed, and returns the key code that
// ended the entry.
#include <string_view>

#include "memlet_file/memlet_file.h"
#include "listing/listing_state.h"

namespace gm {

inline constexpr std::string_view invalid_date = "INVALID DATE ";
inline constexpr std::string_view must_be_s_or_p = "MUST BE S OR P";
inline constexpr std::string_view working_indicator = "  Working...  ";

int enter_start_date(ListingRun s);
int enter_end_date(ListingRun s);
int enter_output_choice(ListingRun s);

// MMDDYY with two digits in each part, month 01-12, day 01-31, year 86-98
// (century 19) or 00-98 (century 20).
bool is_listing_date(const Field<6>& date, Century century = Century::c19);

}  // namespace gm
