#pragma once
#include "app/run_state.h"

namespace gm {

void list_things_to_do(RunState& s);
void paint_listing_request(RunState& s);

}  // namespace gm
