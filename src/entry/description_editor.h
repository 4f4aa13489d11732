#pragma once
#include "memlet_file/memlet_state.h"

namespace gm {

// Edits description_buffer from line 1, column 15, position 1 (line 1 has
// been drawn highlighted by the caller). Returns the key that ended it.
int edit_description(MemletRun s);

}  // namespace gm
