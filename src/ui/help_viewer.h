#pragma once
#include <functional>

#include "memlet_store/side_files.h"
#include "ui/screen_state.h"
#include "ui/text_line_reader.h"

namespace gm {

// Pages through GOMEMLET.HLP from its first line, then gives the screen back
// through repaint.
void show_help(ScreenState& s, const std::function<void()>& repaint);
// The same, repainting the screen named by current_screen through its owner
// (ui/screen_owner.h).
void show_help(ScreenState& s);
// The empty help frame; sets message_text to the banner.
void paint_help_box(ScreenState& s);
// The paging loop over an open help file.
void show_help_text(ScreenState& s, TextLineReader& help_file);

}  // namespace gm
