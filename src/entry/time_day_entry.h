#pragma once
#include "app/run_state.h"

namespace gm {

// Each returns the key code of its last entry (27 when left with Esc).
int enter_time(RunState& s);
int enter_day(RunState& s);

}  // namespace gm
