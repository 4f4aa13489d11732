/*
 * Shows a memlet by number, then its neighbours.
 */
#pragma once
#include "memlet_file/memlet_state.h"

namespace gm {

void inquire_memlet(MemletRun s);
void page_forward(MemletRun s);
// Stepping down to 000000 restarts at 000001.
void page_back(MemletRun s);

}  // namespace gm
