#pragma once
#include "screens/run_state.h"

namespace gm {

int enter_memlet_number(RunState& s);
void add_memlet(RunState& s);
void change_memlet(RunState& s);
void delete_memlet(RunState& s);
int start_description_editor(RunState& s);

}  // namespace gm
