// The century of a memlet file: shown, or changed by writing the whole
// file aside with the new mark and format level and renaming it in, so a
// crash at any moment leaves the file wholly of one century.
#include <ostream>
#include <vector>

#include "keyed_file/keyed_file.h"
#include "platform/cp437.h"
#include "records/memlet_record.h"
#include "tool/file_aside.h"
#include "tool/file_century.h"
#include "tool/memlet_check.h"
#include "tool/open_memlet_file.h"
#include "tool/tool_commands.h"

namespace gm::tool {
namespace {

// The control record with the century's mark: "20" in its place, or, for
// century 19, blanks where the mark of 20 was (any other bytes there
// already mean 19 and stay).
std::string with_century(std::string control, Century century) {
  if (century == Century::c20) {
    put_century_mark(control.data(), century);
  } else if (century_of_control_record(control) == Century::c20) {
    control.replace(century_mark_offset, century_20_mark.size(), century_20_mark.size(), ' ');
  }
  return control;
}

// The year field of a memlet record, or "" for a record too short to hold
// one.
std::string_view year_of(std::string_view record) {
  return record.size() < MemletRecord::fixed_length ? std::string_view() : record.substr(19, 2);
}

bool is_dated(std::string_view year) { return year.size() == 2 && is_two_digits(year.data()); }

int show_century(FileLayer& files, const std::string& path, std::ostream& out, std::ostream& err) {
  KeyedFile file(files, Durability::scratch);
  if (!open_memlet_file_input(file, path, err)) return 2;
  std::string control;
  if (!file.read(control_record_key, control).ok()) {
    err << "gomemlet-tool: " << path << ": it holds no control record: not a memlet file (see verify)\n";
    return 1;
  }
  out << path << ": " << century_meaning(century_of_control_record(control)) << "\n";
  return 0;
}

}  // namespace

int run_century(FileLayer& files, const std::string& path, std::optional<Century> to, std::ostream& out,
                std::ostream& err) {
  if (!to) return show_century(files, path, out, err);
  // Held for update, as the program holds it: nobody changes the file
  // while it is copied, and the program cannot open it meanwhile.
  KeyedFile file(files, Durability::synced);
  if (const FileStatus s = file.open_io(path, memlet_key_length); !s.ok()) {
    err << "gomemlet-tool: " << path << ": " << open_failure_text(s, file.last_error()) << "\n";
    return 2;
  }
  std::string control;
  if (!file.read(control_record_key, control).ok() || !check_control_record(control).empty()) {
    err << "gomemlet-tool: " << path << ": no good control record; the file is unchanged (see verify)\n";
    return 1;
  }
  const Century from = century_of_control_record(control);
  const std::uint16_t level = format_level_of(*to);
  if (from == *to && file.format_level() == level) {
    out << path << ": already " << century_meaning(from) << "; unchanged\n";
    return 0;
  }
  FileInfo info;
  std::string real;
  if (files.path_info(path, info) != 0 || files.resolve(path, real) != 0) {
    err << "gomemlet-tool: " << path << ": cannot be looked at; the file is unchanged\n";
    return 2;
  }
  // The file is replaced by a new one under its name: another name of the
  // old one would keep the old century.
  if (info.links != 1) {
    err << "gomemlet-tool: " << path << ": the file has other names (hard links), which would keep the old "
        << "file; the file is unchanged\n";
    return 2;
  }

  // Written beside the file a link leads to, so that a link stays a link.
  FileAside aside(files, real);
  std::string why;
  if (!aside.begin(level, with_century(control, *to), why)) {
    err << "gomemlet-tool: " << path << ": " << why << "; the file is unchanged\n";
    return 2;
  }
  long dated = 0;
  std::vector<std::string> unheld;  // memlets with a year century 19 cannot hold
  std::string record;
  (void)file.start_greater(control_record_key);
  FileStatus s;
  while ((s = file.read_next(record)).ok()) {
    const std::string_view year = year_of(record);
    if (is_dated(year)) {
      ++dated;
      if (*to == Century::c19 && !memlet_year_accepted(Century::c19, year)) {
        const std::string_view r(record);
        unheld.push_back(cp437_to_utf8(r.substr(0, memlet_key_length)) + " (" +
                         cp437_to_utf8(std::string(r.substr(15, 2)) + "/" + std::string(r.substr(17, 2)) + "/" +
                                       std::string(year)) +
                         ")");
      }
    }
    if (unheld.empty() && !(s = aside.write(record)).ok()) {
      err << "gomemlet-tool: " << path << ": cannot write the new file (status " << s.text()
          << "); the file is unchanged\n";
      return 2;
    }
  }
  if (!s.end_of_file()) {
    err << "gomemlet-tool: " << path << ": cannot be read to its end (status " << s.text()
        << "); the file is unchanged (see verify)\n";
    return 2;
  }
  if (!unheld.empty()) {
    for (const std::string& memlet : unheld)
      err << "gomemlet-tool: " << path << ": memlet " << memlet << " has a year 00 to 85, which century 19 "
          << "cannot hold\n";
    err << "gomemlet-tool: " << path << ": " << unheld.size() << " memlets would have no year in century 19; "
        << "change or delete them first; the file is unchanged\n";
    return 1;
  }
  if (const int published = aside.publish(err, &file); published != 0) return published;
  out << path << ": now " << century_meaning(*to);
  if (from == *to) {
    out << ", with the format level " << level
        << (level == 1 ? ", which every build reads" : ", which earlier builds refuse")
        << "; no memlet's year means another year\n";
  } else {
    const std::string_view now = *to == Century::c20 ? "20YY" : "19YY", before = *to == Century::c20 ? "19YY" : "20YY";
    out << "; " << dated << " memlets with a year of their own now mean " << now << ", not " << before << "\n";
  }
  return 0;
}

}  // namespace gm::tool
