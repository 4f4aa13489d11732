#include "app/start_up.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include "app/main_screen.h"
#include "app/welcome_screen.h"
#include "keyed_file/file_error.h"
#include "memlet_file/memlet_file.h"
#include "memlet_store/control_file.h"
#include "memlet_store/memlet_file_name.h"
#include "memlet_store/refusal_reason.h"
#include "memlet_store/side_files.h"
#include "platform/cp437.h"
#include "records/century.h"
#include "ui/terminal.h"

namespace gm {
namespace {

// The control record of a new memlet file: number 000000, no number given
// yet, length 001, its filler zero bytes but for the century mark.
std::string initial_control_record(Century century) {
  std::string record = "000000000000";
  record.append(14, '\0');
  record += "001";
  record.push_back('\0');
  put_century_mark(record.data(), century);
  return record;
}

// A new memlet file is of the century it is created in.
Century creation_century(RunState& s) { return century_of_year(s.screen.clock.today().year); }

// The first record of a new file (or of one whose creation was cut off
// before it): its level first, so that no earlier build ever sees a
// century-20 control record in a file it would open.
bool write_first_control_record(RunState& s) {
  const Century century = creation_century(s);
  KeyedFile& file = s.memlet.memlet_file;
  return file.set_format_level(format_level_of(century)).ok() && file.write(initial_control_record(century)).ok();
}

// True unless the name surely names nothing yet: anything found there, or a
// failure to look, keeps us from creating a file over it. A symbolic link
// that leads nowhere names nothing: the file is created where it points.
bool something_at(FileLayer& files, const std::string& path) {
  FileInfo info;
  return files.path_info(path, info) != ENOENT;
}

// The memlet file's own words for its last failure.
std::string file_failure(const MemletState& m) { return memlet_file_refusal(m.memlet_file.last_error()); }

// Opens the memlet file under `name` (as the file system sees it) for
// update, creating it with its control record when it does not exist.
// Failures show when the control record is read; the reason for one is
// returned ("" when the file is open).
std::string open_memlet_file(RunState& s, const std::string& name) {
  if (name.empty()) return "no memlet file name was given";
  if (name.find('\0') != std::string::npos) return "the name holds a character no file name can have";
  KeyedFile& file = s.memlet.memlet_file;
  const FileStatus opened = file.open_io(name, memlet_key_length);
  if (opened.ok()) {
    // A file of ours without a single record is what a start leaves that
    // was cut off between creating the file and writing its control record
    // (the control record is never deleted for good): finish that step.
    if (file.record_count() == 0 && !write_first_control_record(s)) return file_failure(s);
    return {};
  }
  // Only a file that is really not there is created: a file that exists but
  // cannot be opened (locked, damaged, no permission) is never replaced.
  if (opened != status::file_missing || something_at(s.files, name)) return file_failure(s);
  if (!file.open_output(name, memlet_key_length).ok()) return file_failure(s);
  std::string why;
  if (!write_first_control_record(s)) why = file_failure(s);
  if (!file.close().ok() && why.empty()) why = file_failure(s);
  if (!file.open_io(name, memlet_key_length).ok()) return why.empty() ? file_failure(s) : why;
  return {};
}

// An add stores its memlet and the control record in one commit, but a file
// written by an earlier version may come from a run that ended between the
// two (killed, or the machine went down): the counter is then one behind
// that memlet, and every later add would be refused as a taken number.
// Finish that add's last step. Only this one step is repaired: the rest of
// the counter's rules stay as they are.
void catch_up_counter(MemletState& s) {
  Field<6> next = s.last_memlet_number;
  add_one(next);
  std::string record;
  if (next == control_record_key || !s.memlet_file.read(next.view(), record).ok()) return;
  s.last_memlet_number = next;
  MemletRecord& m = edit_current_memlet(s);
  m.fill(' ');
  set_control_record_fields(m, next, s.century);
  // If this fails the next add rewrites the record; the counter in memory
  // is right either way.
  (void)s.memlet_file.replace(m.record(30));
  // Back to where reading the control record leaves the read-next position.
  (void)s.memlet_file.read(control_record_key, record);
}

// A century-20 file carries the level that earlier builds refuse. A file
// whose mark was written but whose level was not (a change of century cut
// off between the two) gets it now; if that fails, the next start tries
// again. A level above the century's is left: it only keeps earlier builds
// away.
void keep_level_of_century(MemletState& s) {
  const std::uint16_t level = format_level_of(s.century);
  if (s.memlet_file.format_level() < level) (void)s.memlet_file.set_format_level(level);
}

// Every end of the program: the terminal back as it was, the file closed.
void release_console_and_file(RunState& s) {
  set_console_raw(s, false);
  (void)s.memlet.memlet_file.close();
}

// The end of a start whose memlet file cannot be used: the error at the
// top left, one key, and the reason kept for standard error.
bool refuse_memlet_file(RunState& s, const std::string& reason) {
  const std::string_view name = trimmed_name(s.memlet_file_name);
  s.refusal_reason = name.empty() ? reason : "cannot use the memlet file " + cp437_to_utf8(name) + ": " + reason;
  edit_current_memlet(s).fill(' ');
  write_at(s, 1, 1, "ERROR READING CONTROL RECORD");
  try {
    accept_field(s, s.screen.reply_char, FieldKind::text);
  } catch (const InputEnded&) {
    // No key to wait for: end all the same.
  }
  release_console_and_file(s);
  return false;
}

// why: the reason the open gave, "" when the file opened.
bool read_control_record(RunState& s, const std::string& why) {
  edit_current_memlet(s).memlet_number.assign(control_record_key);
  if (read_memlet(s).ok()) {
    MemletState& m = s.memlet;
    const std::string_view control = m.current_memlet.record(MemletRecord::fixed_length);
    m.last_memlet_number.assign(control.substr(6, 6));
    m.century = century_of_control_record(control);
    keep_level_of_century(s);
    catch_up_counter(s);
    edit_current_memlet(s).fill(' ');
    return true;
  }
  if (!why.empty()) return refuse_memlet_file(s, why);
  return refuse_memlet_file(s, s.memlet.memlet_status.invalid_key() ? "it holds no control record: not a memlet file"
                                                                    : file_failure(s));
}

}  // namespace

bool start_up(RunState& s) {
  set_console_raw(s, true);
  s.memlet_file_name = read_control_file(s.files).name;
  paint_welcome_screen(s);
  paint_file_name_prompt(s);
  // Whatever key ends the entry accepts the name in the field.
  (void)accept_field(s, s.memlet_file_name, FieldKind::text);
  const std::string path = memlet_file_path(s.files, s.memlet_file_name);
  // Refused like a name that cannot be opened, before the control file
  // would remember it.
  if (const std::string why = side_file_refusal(s.files, path); !why.empty()) return refuse_memlet_file(s, why);
  // The control file is rewritten only now, once a name has been accepted,
  // so a run that ends at the prompt keeps the remembered name. It gets the
  // name the file is opened under, which leads to it again next time.
  (void)write_control_file(s.files, path);
  const std::string why = open_memlet_file(s, path);
  return read_control_record(s, why);
}

void shut_down(RunState& s) {
  clear_screen(s);
  release_console_and_file(s);
}

int run_program(RunState& s) {
  try {
    if (!start_up(s)) return 0;
    run_main_screen(s);
  } catch (const InputEnded&) {
    // The keyboard is gone: end as E does. An action cut short has stored
    // nothing, since every store comes after its last key.
  } catch (...) {
    release_console_and_file(s);
    throw;
  }
  shut_down(s);
  return 0;
}

}  // namespace gm
