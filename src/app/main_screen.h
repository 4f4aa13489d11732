#pragma once
#include "app/run_state.h"

namespace gm {

void run_main_screen(RunState& s);
void paint_main_screen(RunState& s);
void paint_description_box(RunState& s);
void dispatch_action(RunState& s);

}  // namespace gm
