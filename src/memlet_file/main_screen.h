#pragma once
// The main screen as it is painted afresh: the frame with the menu, the
// labels and the ACTION field's letter, and the empty description box. The
// memlet's values are the record display's (memlet_file/record_display.h).
// The actions that draw a screen of their own paint it before they return.
#include "memlet_file/memlet_state.h"
#include "ui/screen_state.h"

namespace gm {

// Where the ACTION field's letter stands.
inline constexpr int action_row = 6;
inline constexpr int action_column = 24;

// Sets current_screen to '1'; the value fields stay blank.
void paint_main_screen(MemletRun s);
// Rows 12 to 21, rows 23 and 24 blank, then the message line.
void paint_description_box(ScreenState& s);

}  // namespace gm
