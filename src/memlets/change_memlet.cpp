#include "memlets/maintenance.h"
#include "memlet_file/memlet_file.h"
#include "memlets/memlet_messages.h"
#include "memlet_file/record_display.h"
#include "ui/terminal.h"

namespace gm {

void store_changed_memlet(MemletRun s) {
  const int length = measure_description(s);
  if (length == 0) return;  // the file keeps the old version
  const std::size_t record_length = pack_description(s, length);
  // One commit: if the new version cannot be written the old one stays, and
  // the read-next position stays behind the memlet.
  const FileStatus st = replace_memlet(s, record_length);
  if (st.ok()) {
    show_message(s, memlet_message::changed);
  } else if (st == status::not_found) {
    show_message_and_wait(s, memlet_message::not_changed_missing);
  } else {
    show_message_and_wait(s, refused_change_message(st, memlet_message::not_changed_old_kept));
  }
}

void change_memlet(MemletRun s) {
  for (;;) {
    if (enter_memlet_number(s) == key_code::esc) return;
    if (read_and_show_memlet(s).ok()) break;
    // "MEMLET RECORD DOES NOT EXIST", prepared by the read; it stays on the
    // line while the number is asked for again.
    show_message(s);
  }
  if (!edit_memlet_fields(s)) return;
  store_changed_memlet(s);
}

}  // namespace gm
