#pragma once
// Whether a memlet falls on a day: its day field and date parts, each either
// given and equal to the day's, or left free. Needs no run state, so the
// companion tool can use it too.
#include "records/listing_day.h"
#include "records/memlet_record.h"

namespace gm {

// A day of the listing: its year is the day's two digits.
bool memlet_falls_on(const MemletRecord& memlet, const ListingDay& day);

// A day of any year: weekday, week of month, month and day as in a
// ListingDay (its year digits are not looked at), and the four-digit year.
// A memlet's two-digit year YY means 19YY or 20YY by the file's century, so
// only the hundred years of the century have one; a wildcard year matches
// every year.
bool memlet_falls_on_year(const MemletRecord& memlet, const ListingDay& day, int year,
                          Century century = Century::c19);

}  // namespace gm
