// Placeholders until the real routines land; each owner deletes its part.
#include "screens/help_viewer.h"
#include "screens/main_screen.h"
#include "screens/start_up.h"
namespace gm {
void run_main_screen(RunState&) {}
void paint_main_screen(RunState& s) { s.current_screen = '1'; }
void paint_description_box(RunState&) {}
void dispatch_action(RunState&) {}
void show_help(RunState&) {}
void paint_help_box(RunState&) {}
int run_program(RunState&) { return 0; }
bool start_up(RunState&) { return false; }
void shut_down(RunState&) {}
}  // namespace gm
