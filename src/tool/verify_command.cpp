#include <cstdint>
#include <ostream>
#include <vector>

#include "keyed_file/keyed_file.h"
#include "memlet_store/refusal_reason.h"
#include "platform/cp437.h"
#include "records/memlet_record.h"
#include "tool/memlet_check.h"
#include "tool/open_memlet_file.h"
#include "tool/tool_commands.h"

namespace gm::tool {

int run_verify(FileLayer& files, const std::string& path, std::ostream& out, std::ostream& err) {
  // Read-only under a shared lock, so never while the program holds it; the
  // open reads the whole log and checks every entry.
  KeyedFile file(files, Durability::scratch);
  const FileStatus opened = file.open_input(path, memlet_key_length);
  if (!opened.ok() && opened != status::file_damaged) {
    // The keyed file's reason beside it (the lock holder, the errno), where
    // the text says no more than "in use".
    const FileError& why = file.last_error();
    err << "gomemlet-tool: " << path << ": " << open_failure_text(opened, why)
        << (why.operation == FileOperation::moving ? "" : ": " + memlet_file_refusal(why)) << "\n";
    return 2;
  }
  int problems = 0;
  auto problem = [&](const std::string& where, const std::string& what) {
    out << path << ": " << where << ": " << what << "\n";
    ++problems;
  };
  if (!opened.ok()) {
    // Damage at byte 0 is the file's header (or the file as a whole).
    const std::uint64_t damage_at = file.last_error().offset;
    if (damage_at == 0)
      problem("byte 0", "not a memlet file: the keyed file header is missing or damaged");
    else
      problem("byte " + std::to_string(damage_at),
              "log entry damaged, or contradicting the entries before it; nothing behind it can be read");
    return 1;
  }
  const KeyedFile::LogSummary log = file.log_summary();
  if (log.torn_tail) {
    problem("bytes " + std::to_string(log.log_end) + "-" + std::to_string(log.file_size),
            "the last write did not finish (a crash); GO-MEMLET drops it at its next open");
  }

  std::string record;
  std::string last_number, last_number_shown;
  Century century = Century::c19;
  if (!file.read(control_record_key, record).ok()) {
    problem("record 000000", "the control record is missing");
  } else {
    for (const std::string& p : check_control_record(record)) problem("record 000000", p);
    if (record.size() >= 12) last_number = control_last_number(record);
    last_number_shown = cp437_to_utf8(last_number);
    century = century_of_control_record(record);
    // Only the level keeps a build that knows no century from reading
    // 20YY as 19YY, and from rewriting the mark away at its first add.
    if (file.format_level() < format_level_of(century))
      problem("record 000000", "century 20, but the file's format level is " + std::to_string(file.format_level()) +
                                   ", which earlier builds open as century 19; GO-MEMLET or \"gomemlet-tool "
                                   "century FILE 20\" sets level " +
                                   std::to_string(format_level_of(century)));
  }

  long memlets = 0, position = 0;
  std::string highest;
  (void)file.start_not_less(std::string(memlet_key_length, '\0'));
  while (file.read_next(record).ok()) {
    ++position;
    const std::string key = record.substr(0, memlet_key_length);
    if (key == control_record_key) continue;
    ++memlets;
    const std::string where = "record " + std::to_string(position) + " (key " + cp437_to_utf8(key) + ")";
    for (const std::string& p : check_memlet_record(record, century)) problem(where, p);
    if (!last_number.empty() && key > last_number)
      problem(where, "number above the last number given " + last_number_shown + ": a later add would collide");
    highest = key;
  }

  out << path << ": " << memlets << " memlets, last number given "
      << (last_number.empty() ? "unknown" : last_number_shown) << ", century " << century_number(century) << ", "
      << log.dead_bytes
      << " bytes held by dead entries (" << log.live_bytes << " live, " << log.file_size
      << " in the file)";
  out << (problems == 0 ? ", no problems" : ", " + std::to_string(problems) + " problems") << "\n";
  return problems == 0 ? 0 : 1;
}

}  // namespace gm::tool
