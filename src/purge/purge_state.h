#pragma once
// The purge's own state, and PurgeRun: the part of the run that the
// purge's routines take.
#include "memlet_file/memlet_state.h"
#include "records/field.h"

namespace gm {

// The purge date as typed (MMDDYY), and the bound built from it (YYMMDD,
// the day raised by one) that the memlets' dates are held against.
struct PurgeState {
  Field<6> purge_date;
  Field<6> purge_bound;
};

// The run as the purge sees it: the memlet routines' view and the purge's
// own state, all kept by the run.
struct PurgeRun : MemletRun {
  PurgeState& purge;
};

}  // namespace gm
