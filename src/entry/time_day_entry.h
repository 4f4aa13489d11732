#pragma once
#include "memlet_file/memlet_state.h"

namespace gm {

// Each returns the key code of its last entry (27 when left with Esc).
int enter_time(MemletRun s);
int enter_day(MemletRun s);

}  // namespace gm
