#include "memlets/maintenance.h"
#include "memlets/record_display.h"
#include "screens/help_viewer.h"
#include "screens/terminal.h"

namespace gm {

int enter_memlet_number(RunState& s) {
  Field<6>& number = s.current_memlet.memlet_number;
  for (;;) {
    highlight_field(s, 6, 48, zero_suppressed_number(number.view()));
    const int key = accept_field(s, number, FieldKind::numeric);
    if (key == scan::f1) {
      show_help(s);
      continue;
    }
    if (key != key_code::enter && key != key_code::esc) {
      show_message_and_wait(s, beg_your_pardon);
      continue;
    }
    // 000000 is the control record's key: not even Esc leaves it. A blank
    // field passes.
    if (number == control_record_key) continue;
    show_memlet_number(s, number.view());
    return key;
  }
}

}  // namespace gm
