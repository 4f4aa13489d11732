#pragma once
// Whether a memlet falls on a day: its day field and date parts, each either
// given and equal to the day's, or left free. Needs no run state, so the
// companion tool can use it too.
#include "records/listing_day.h"
#include "records/memlet_record.h"

namespace gm {

bool memlet_falls_on(const MemletRecord& memlet, const ListingDay& day);

}  // namespace gm
