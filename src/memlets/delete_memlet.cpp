#include "memlets/maintenance.h"
#include "memlet_file/main_screen.h"
#include "memlet_file/memlet_file.h"
#include "memlets/memlet_messages.h"
#include "memlet_file/record_display.h"
#include "ui/terminal.h"

namespace gm {

bool delete_current_memlet(MemletRun s) {
  if (const FileStatus st = delete_memlet_record(s); !st.ok()) {
    // The memlet is still in the file and stays on the screen.
    show_message_and_wait(s, refused_change_message(st, memlet_message::not_deleted));
    return false;
  }
  set_message(s, memlet_message::deleted);
  // The fresh screen's message line shows message_text.
  paint_main_screen(s);
  return true;
}

void delete_memlet(MemletRun s) {
  for (;;) {
    if (enter_memlet_number(s) == key_code::esc) return;
    if (read_and_show_memlet(s).ok()) break;
    show_message(s);
  }
  show_message(s, memlet_message::confirm_delete);
  // Only a Y typed at this question counts, whatever earlier pauses left.
  s.screen.reply_char[0] = ' ';
  accept_field(s, s.screen.reply_char, FieldKind::text);
  if (s.screen.reply_char[0] == 'Y' || s.screen.reply_char[0] == 'y') {
    delete_current_memlet(s);
  } else {
    show_message(s, memlet_message::delete_ignored);
  }
}

}  // namespace gm
