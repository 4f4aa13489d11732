#pragma once
#include "screens/run_state.h"

namespace gm {

void purge_memlets(RunState& s);
void paint_purge_screen(RunState& s);

}  // namespace gm
