#pragma once
#include "screens/run_state.h"

namespace gm {

// Pages through GOMEMLET.HLP, then repaints the screen named by
// current_screen.
void show_help(RunState& s);
void paint_help_box(RunState& s);

}  // namespace gm
