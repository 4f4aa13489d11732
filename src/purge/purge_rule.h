#pragma once
// Which memlets a purge removes, decided from the date parts alone.
#include "records/memlet_record.h"
#include "records/field.h"

namespace gm {

// The purge date MMDDYY is accepted when its month lies in 01-12, its day
// in 01-31 and its year in 86-98 (century 19) or 00-98 (century 20); the
// day is not tested against the month.
bool purge_date_valid(const Field<6>& purge_date, Century century = Century::c19);
// YYMMDD of the purge date with the day raised by one (31 gives 32), so a
// full memlet date below it lies on or before the purge date.
Field<6> build_purge_bound(const Field<6>& purge_date);
// True when the memlet's date can no longer apply on any day after the
// purge date: its year is earlier, or its year is the purge year and its
// month earlier, or its year and month are the purge date's and its day is
// given and not later. A wildcard year always keeps it; a wildcard month
// keeps it from the purge year on; a wildcard day from the purge month on.
bool purge_deletes(const MemletRecord& memlet, const Field<6>& purge_date, const Field<6>& purge_bound);

}  // namespace gm
