#pragma once
#include "app/run_state.h"

namespace gm {

// start_up, the main screen, shut_down; the exit code (always 0).
int run_program(RunState& s);
// false when the memlet file could not be opened (the run then ends).
bool start_up(RunState& s);
void shut_down(RunState& s);

}  // namespace gm
