#pragma once
#include "screens/run_state.h"

namespace gm {

int enter_date(RunState& s);

}  // namespace gm
