#include <ostream>

#include "keyed_file/keyed_file.h"
#include "platform/cp437.h"
#include "records/memlet_record.h"
#include "tool/dump_format.h"
#include "tool/memlet_check.h"
#include "tool/open_memlet_file.h"
#include "tool/tool_commands.h"

namespace gm::tool {

int run_dump(FileLayer& files, const std::string& path, std::ostream& out, std::ostream& err) {
  KeyedFile file(files, Durability::scratch);
  if (!open_memlet_file_input(file, path, err)) return 2;
  std::string record;
  if (!file.read(control_record_key, record).ok() || !check_control_record(record).empty()) {
    err << "gomemlet-tool: " << path << ": no good control record; nothing dumped (see verify)\n";
    return 1;
  }
  std::string text;
  text.reserve((1 << 20) + 4096);
  // A century-20 file needs the header that names it; a century-19 one
  // keeps the version every tool loads.
  text += dump_header(control_last_number(record), century_of_control_record(record));
  text += '\n';
  int skipped = 0;
  DumpLineWriter writer;
  (void)file.start_greater(control_record_key);
  while (file.read_next(record).ok()) {
    if (record.size() < MemletRecord::fixed_length) {
      // A message shows the key as the report would, each byte a glyph.
      err << "gomemlet-tool: " << path << ": record " << cp437_to_utf8(record.substr(0, memlet_key_length))
          << " is too short to be a memlet; left out\n";
      ++skipped;
      continue;
    }
    writer.append(text, record);
    text += '\n';
    if (text.size() > (1 << 20)) {
      out << text;
      text.clear();
    }
  }
  out << text;
  out.flush();
  return skipped == 0 && out ? 0 : 1;
}

}  // namespace gm::tool
