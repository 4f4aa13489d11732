// Placeholders until the real routines land; each owner deletes its part.
#include "memlets/inquiry.h"
#include "memlets/maintenance.h"
#include "memlets/record_display.h"
namespace gm {
// Draws nothing but still sets the flag, so code that tests memlet_shown sees a memlet as shown.
void show_memlet(RunState& s) { s.memlet_shown = true; }
void show_memlet_number(RunState&, std::string_view) {}
FileStatus read_and_show_memlet(RunState&) { return status::not_open; }
std::string zero_suppressed_number(std::string_view n) { return std::string(n); }
// 27 is the Esc code, so a caller takes the entry as left and goes no further.
int enter_memlet_number(RunState&) { return 27; }
void add_memlet(RunState&) {}
void change_memlet(RunState&) {}
void delete_memlet(RunState&) {}
int start_description_editor(RunState&) { return 27; }
void inquire_memlet(RunState&) {}
void page_forward(RunState&) {}
void page_back(RunState&) {}
}  // namespace gm
