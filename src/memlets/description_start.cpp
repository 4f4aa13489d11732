#include "entry/description_editor.h"
#include "memlets/maintenance.h"
#include "ui/terminal.h"

namespace gm {

int start_description_editor(MemletRun s) {
  // Only line 1 is drawn again: the editor starts on it.
  move_cursor(s, 13, 15);
  set_attribute(s, Attribute::reverse);
  write_text(s, s.memlet.description_buffer.view().substr(0, 50));
  set_attribute(s, Attribute::normal);
  return edit_description(s);
}

}  // namespace gm
