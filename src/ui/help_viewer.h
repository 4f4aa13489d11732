#pragma once
#include "app/run_state.h"
#include "ui/text_line_reader.h"

namespace gm {

inline constexpr std::string_view help_file_name = "GOMEMLET.HLP";

// Pages through GOMEMLET.HLP from its first line, then repaints the screen
// named by current_screen.
void show_help(RunState& s);
// The empty help frame; sets message_text to the banner.
void paint_help_box(RunState& s);
// The paging loop over an open help file.
void show_help_text(RunState& s, TextLineReader& help_file);
// Repaints the screen named by current_screen after a visit to help.
void repaint_current_screen(RunState& s);

}  // namespace gm
