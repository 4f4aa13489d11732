#pragma once
#include "app/run_state.h"

namespace gm {

void run_main_screen(RunState& s);
// The main screen's painter; the floors below reach it through
// paint_main_screen.
void draw_main_screen(RunState& s);
void paint_description_box(RunState& s);
void dispatch_action(RunState& s);
// Repaints the screen named by current_screen after a visit to help.
void repaint_current_screen(RunState& s);

}  // namespace gm
