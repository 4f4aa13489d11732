#include "entry/date_entry.h"
#include "entry/time_day_entry.h"
#include "memlets/maintenance.h"
#include "memlet_file/memlet_file.h"
#include "memlets/memlet_messages.h"
#include "memlets/record_display.h"
#include "ui/terminal.h"

namespace gm {

bool store_new_memlet(MemletRun& s, const Field<6>& number) {
  const int length = measure_description(s);
  if (length == 0) return false;  // nothing to remember: no message
  const std::size_t record_length = pack_description(s, length);
  edit_current_memlet(s).memlet_number = number;
  const FileStatus st = write_memlet(s, record_length);
  if (st.invalid_key()) {
    // A taken number, or no room left on the disk.
    show_message(s, memlet_message::already_exists);
    return false;
  }
  if (!st.ok()) {
    show_message_and_wait(s, memlet_message::not_added);
    return false;
  }
  show_message(s, memlet_message::added);
  update_control_record(s);
  edit_current_memlet(s).memlet_number = number;
  read_and_show_memlet(s);
  return true;
}

void add_memlet(MemletRun& s) {
  // Giving the number back restores the counter exactly; stepping down from
  // a wrapped 000000 would otherwise give 000001 and hand out old numbers.
  const Field<6> previous = s.last_memlet_number;
  add_one(s.last_memlet_number);
  const Field<6> number = s.last_memlet_number;

  // Until a memlet has been shown the fields start blank; afterwards the new
  // memlet starts as a copy of what the record area holds.
  if (!s.memlet_shown) {
    edit_current_memlet(s).fill(' ');
    s.description_buffer.fill(' ');
  }
  show_memlet_number(s, number.view());

  if (!edit_memlet_fields(s) || !store_new_memlet(s, number)) s.last_memlet_number = previous;
}

bool edit_memlet_fields(MemletRun& s) {
  if (enter_time(s) == key_code::esc) return false;
  if (enter_day(s) == key_code::esc) return false;
  if (enter_date(s) == key_code::esc) return false;
  return start_description_editor(s) != key_code::esc;
}

}  // namespace gm
