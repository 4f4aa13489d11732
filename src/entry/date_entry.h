#pragma once
#include "memlet_file/memlet_state.h"

namespace gm {

// Month, day and year of current_memlet, in that order; Esc in one of them
// ends the date at once. Returns the key code of the last entry.
int enter_date(MemletRun s);

// The three parts; each returns only with an accepted value or with Esc.
int enter_date_month(MemletRun s);
int enter_date_day(MemletRun s);
int enter_date_year(MemletRun s);

}  // namespace gm
