#include "memlets/maintenance.h"
#include "memlet_file/record_display.h"
#include "ui/entry_keys.h"
#include "ui/terminal.h"

namespace gm {

int enter_memlet_number(MemletRun s) {
  Field<6>& number = edit_current_memlet(s).memlet_number;
  for (;;) {
    highlight_field(s, 6, 48, zero_suppressed_number(number.view()));
    const int key = accept_field(s, number, FieldKind::numeric);
    // A numeric field never fills by itself, so Enter and Esc are the ways on.
    if (answer_key(s, key) == KeyOutcome::again) continue;
    // 000000 is the control record's key: not even Esc leaves it. A blank
    // field passes.
    if (number == control_record_key) continue;
    show_memlet_number(s, number.view());
    return key;
  }
}

}  // namespace gm
