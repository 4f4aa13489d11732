#pragma once
#include "app/run_state.h"

namespace gm {

// The welcome box of rows 2 to 17; sets message_text to the banner.
void paint_welcome_screen(RunState& s);
// The prompt box of rows 20 to 22 with the memlet file's name; leaves the
// cursor on the name's first character.
void paint_file_name_prompt(RunState& s);

}  // namespace gm
