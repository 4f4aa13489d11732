#include "entry/date_entry.h"
#include "entry/time_day_entry.h"
#include "memlets/maintenance.h"
#include "memlet_file/memlet_file.h"
#include "memlets/memlet_messages.h"
#include "memlet_file/record_display.h"
#include "ui/terminal.h"

namespace gm {

namespace {

// The add's change failed: a taken number or no room is told as a taken
// number, anything else waits for a key.
void report_not_added(MemletRun s, FileStatus status) {
  if (status.invalid_key()) {
    show_message(s, memlet_message::already_exists);
  } else {
    show_message_and_wait(s, refused_change_message(status, memlet_message::not_added));
  }
}

}  // namespace

bool store_new_memlet(MemletRun s, const Field<6>& number) {
  const int length = measure_description(s);
  if (length == 0) return false;  // nothing to remember: no message
  const std::size_t record_length = pack_description(s, length);
  edit_current_memlet(s).memlet_number = number;
  // The memlet and the control record that counts it go to the file as one
  // commit: after a full disk or a crash the file holds both or neither, so
  // the number is either used and counted or free again.
  if (FileStatus begun = s.memlet.memlet_file.begin_batch(); !begun.ok()) {
    s.memlet.memlet_status = begun;
    report_not_added(s, begun);
    return false;
  }
  const FileStatus written = write_memlet(s, record_length);
  if (!written.ok()) {
    s.memlet.memlet_file.abandon_batch();
    report_not_added(s, written);
    return false;
  }
  // Rewriting the control record takes over the record area; an add that
  // is not stored leaves the memlet there as entered, for the next action.
  const MemletRecord entered = s.memlet.current_memlet;
  update_control_record(s);
  if (!s.memlet.memlet_status.ok()) {
    // The control record could not be rewritten: the memlet is not stored
    // either, or the counter would fall behind it.
    s.memlet.memlet_file.abandon_batch();
    edit_current_memlet(s) = entered;
    show_message_and_wait(s, refused_change_message(s.memlet.memlet_status, memlet_message::not_added));
    return false;
  }
  s.memlet.memlet_status = s.memlet.memlet_file.commit_batch();
  if (!s.memlet.memlet_status.ok()) {
    edit_current_memlet(s) = entered;
    report_not_added(s, s.memlet.memlet_status);
    return false;
  }
  show_message(s, memlet_message::added);
  edit_current_memlet(s).memlet_number = number;
  read_and_show_memlet(s);
  return true;
}

void add_memlet(MemletRun s) {
  // Giving the number back restores the counter exactly; stepping down from
  // a wrapped 000000 would otherwise give 000001 and hand out old numbers.
  const Field<6> previous = s.memlet.last_memlet_number;
  add_one(s.memlet.last_memlet_number);
  const Field<6> number = s.memlet.last_memlet_number;

  // Until a memlet has been shown the fields start blank; afterwards the new
  // memlet starts as a copy of what the record area holds.
  if (!s.memlet.memlet_shown) {
    edit_current_memlet(s).fill(' ');
    s.memlet.description_buffer.fill(' ');
  }
  show_memlet_number(s, number.view());

  if (!edit_memlet_fields(s) || !store_new_memlet(s, number)) s.memlet.last_memlet_number = previous;
}

bool edit_memlet_fields(MemletRun s) {
  if (enter_time(s) == key_code::esc) return false;
  if (enter_day(s) == key_code::esc) return false;
  if (enter_date(s) == key_code::esc) return false;
  return start_description_editor(s) != key_code::esc;
}

}  // namespace gm
