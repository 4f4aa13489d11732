#pragma once
#include "app/run_state.h"

namespace gm {

void inquire_memlet(RunState& s);
void page_forward(RunState& s);
void page_back(RunState& s);

}  // namespace gm
