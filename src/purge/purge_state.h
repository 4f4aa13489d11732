#pragma once
#include "memlet_file/memlet_state.h"
#include "records/field.h"

namespace gm {

struct PurgeState {
  Field<6> purge_date;
  Field<6> purge_bound;
};

// The run as the purge sees it. MemletRun is a virtual base, so that the
// whole run, which is also the listing's, holds one of it.
struct PurgeRun : virtual MemletRun {
  PurgeRun(Console& console_, Clock& clock_, Printer& printer_, FileLayer& files_)
      : MemletRun(console_, clock_, printer_, files_) {}
  PurgeState purge;
};

}  // namespace gm
