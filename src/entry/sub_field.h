#pragma once
// What the time, day and date entries share: reading one sub-field on the
// main screen and the common answer to the key that ended it.
#include <span>

#include "ui/entry_keys.h"
#include "ui/screen_state.h"

namespace gm {

// Shows the sub-field's content in reverse video, reads it as a text field
// with the cursor on its first character, and returns the key code.
int accept_sub_field(ScreenState& s, int row, int column, std::span<char> field);

// Writes the sub-field in normal video at its place.
void write_sub_field(ScreenState& s, int row, int column, std::span<const char> field);

}  // namespace gm
