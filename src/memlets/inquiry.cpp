#include "memlets/inquiry.h"

#include "memlets/maintenance.h"
#include "memlet_file/memlet_file.h"
#include "memlets/memlet_messages.h"
#include "memlet_file/record_display.h"
#include "ui/terminal.h"

namespace gm {
namespace {

void show_current(MemletRun s) {
  show_memlet_number(s, s.memlet.current_memlet.memlet_number.view());
  show_memlet(s);
}

// A failure that is neither end of file nor an invalid key: the record area
// holds nothing new, so nothing is shown as if it had been read.
bool file_failed(MemletRun s, FileStatus st) {
  if (st.ok() || st.end_of_file() || st.invalid_key()) return false;
  show_message_and_wait(s, memlet_message::read_error);
  return true;
}

// Read next and show it, or tell that the file is at its end.
void read_next_and_show(MemletRun s) {
  s.memlet.end_of_file_flag = 'N';
  const FileStatus st = read_next_memlet(s);
  if (file_failed(s, st)) return;
  if (s.memlet.end_of_file_flag == 'Y') {
    show_message(s, memlet_message::file_at_end);
    return;
  }
  show_current(s);
}

// Start not less than the number in current_memlet and show what follows.
void start_and_show(MemletRun s) {
  const FileStatus st = start_memlet_not_less(s);
  if (st.invalid_key()) {
    show_message(s, memlet_message::no_record_found);
    return;
  }
  if (file_failed(s, st)) return;
  read_next_and_show(s);
}

}  // namespace

void inquire_memlet(MemletRun s) {
  if (enter_memlet_number(s) == key_code::esc) return;
  // A blank number would start on the control record.
  if (s.memlet.current_memlet.memlet_number.is_blank()) edit_current_memlet(s).memlet_number.assign("000001");
  start_and_show(s);
}

void page_forward(MemletRun s) { read_next_and_show(s); }

void page_back(MemletRun s) {
  Field<6>& number = edit_current_memlet(s).memlet_number;
  // No index is walked backwards: one read by number per number passed.
  for (;;) {
    subtract_one(number);
    if (number == control_record_key) {
      number.assign("000001");
      start_and_show(s);
      return;
    }
    s.memlet.found_flag = 'N';
    const FileStatus st = read_memlet(s);
    if (file_failed(s, st)) return;
    if (s.memlet.found_flag == 'Y') break;
  }
  show_current(s);
}

}  // namespace gm
