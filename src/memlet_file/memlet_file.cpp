/*
 * Reads, positions and changes the memlet file through one shared record, current_memlet, which
 * supplies the key or the bytes and receives what is read. A caller fills in the number, or the
 * whole record, before calling. Each file operation leaves its status in memlet_status, where the
 * next one overwrites it.
 */
#include "memlet_file/memlet_file.h"

#include <cstring>
#include <string>

#include "ui/terminal.h"

namespace gm {
namespace {

std::string_view key_of(const MemletState& s) { return s.current_memlet.memlet_number.view(); }

// A control-record error goes to the top left, over whatever is there, and
// waits for one key.
void control_record_error(ScreenState& s, std::string_view text) {
  move_cursor(s, 1, 1);
  write_text(s, text);
  accept_field(s, s.reply_char, FieldKind::text);
}

}  // namespace

std::string_view refused_change_message(FileStatus status, std::string_view otherwise) {
  if (status == status::file_replaced) return file_replaced_message;
  if (status == status::file_failed) return change_may_be_stored_message;
  return otherwise;
}

FileStatus read_memlet(MemletRun s) {
  MemletState& m = s.memlet;
  std::string record;
  m.memlet_status = m.memlet_file.read(key_of(m), record);
  if (m.memlet_status.ok()) edit_current_memlet(m).load(record);
  // found_flag is set here but not cleared, so a caller that tests it has to reset it before the
  // read.
  if (m.memlet_status.invalid_key()) {
    set_message(s, memlet_does_not_exist);
  } else {
    m.found_flag = 'Y';
  }
  return m.memlet_status;
}

FileStatus read_next_memlet(MemletState& s) {
  std::string record;
  // Nothing is known of what current_memlet held before, so its full length counts as used.
  std::size_t used = MemletRecord::max_length;
  return read_next_memlet(s, record, used);
}

FileStatus read_next_memlet(MemletState& s, std::string& buffer, std::size_t& used) {
  s.memlet_status = s.memlet_file.read_next(buffer);
  // On end of file or a failure, current_memlet and used both stay as they were, so they still
  // match.
  if (s.memlet_status.ok()) used = edit_current_memlet(s).load(buffer, used);
  if (s.memlet_status.end_of_file()) s.end_of_file_flag = 'Y';
  return s.memlet_status;
}

void update_control_record(MemletRun s) {
  MemletState& f = s.memlet;
  MemletRecord& m = edit_current_memlet(f);
  // The old description's length has to be taken before the blanking, which erases it. With 120
  // characters stored, 29 + 120 = 149 bytes are blanked; the rest is taken to be spaces already.
  const std::size_t clear = MemletRecord::fixed_length +
                            static_cast<std::size_t>(stored_description_length(m));
  std::memset(m.bytes(), ' ', clear < MemletRecord::max_length ? clear : MemletRecord::max_length);
  set_control_record_fields(m, f.last_memlet_number, f.century);
  // The old control record is replaced in one commit, so a crash or a full
  // disk can never leave the file without one.
  f.memlet_status = f.memlet_file.replace(m.record(30));
  if (f.memlet_status.ok()) return;
  // Only a missing control record is written anew, after a message and a key press. Other failures
  // go straight to the last message, as does a failed write here.
  if (f.memlet_status == status::not_found) {
    control_record_error(s, "ERROR ON CONTROL RECORD");
    f.memlet_status = f.memlet_file.write(m.record(30));
    if (f.memlet_status.ok()) return;
  }
  control_record_error(s, "ERROR WRITING CONTROL RECORD");
}

int measure_description(const MemletState& s) { return measure_description(s.description_buffer); }

std::size_t pack_description(MemletState& s, int length) {
  MemletRecord& m = edit_current_memlet(s);
  put_description_length(m.description_length, length);
  // length must not be negative, or the cast makes it a huge count. Bytes behind it keep their old
  // content, so the returned length has to be passed on to the write: 120 characters give 149.
  std::memcpy(m.description.data(), s.description_buffer.data(), static_cast<std::size_t>(length));
  return MemletRecord::fixed_length + static_cast<std::size_t>(length);
}

FileStatus start_memlet_not_less(MemletState& s) {
  return s.memlet_status = s.memlet_file.start_not_less(key_of(s));
}

FileStatus start_memlet_greater(MemletState& s) {
  return s.memlet_status = s.memlet_file.start_greater(key_of(s));
}

FileStatus start_behind_control_record(MemletState& s) {
  // This overwrites the number in current_memlet; a caller that still needs it must save it first.
  edit_current_memlet(s).memlet_number.assign(control_record_key);
  return start_memlet_greater(s);
}

FileStatus write_memlet(MemletState& s, std::size_t length) {
  return s.memlet_status = s.memlet_file.write(s.current_memlet.record(length));
}

FileStatus delete_memlet_record(MemletState& s) {
  return s.memlet_status = s.memlet_file.remove(key_of(s));
}

FileStatus replace_memlet(MemletState& s, std::size_t length) {
  // The key is taken from the record's own bytes, so memlet_number must still be that of the
  // memlet being replaced.
  return s.memlet_status = s.memlet_file.replace(s.current_memlet.record(length));
}

}  // namespace gm
