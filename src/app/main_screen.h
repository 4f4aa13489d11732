#pragma once
#include "app/run_state.h"
#include "memlet_file/main_screen.h"

namespace gm {

// Paints the main screen and runs the actions until E or Esc. The main
// screen's owner for the run: help gives it back through repaint_main_screen.
void run_main_screen(RunState& s);
void dispatch_action(RunState& s);
// The main screen as help gives it back: painted afresh, with the memlet
// that the record area holds.
void repaint_main_screen(MemletRun s);

}  // namespace gm
