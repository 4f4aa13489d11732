#include <ostream>
#include <string>

#include "tool/tool_commands.h"

namespace gm::tool {

int run_tool(FileLayer& files, int argc, const char* const* argv, std::istream& in, std::ostream& out,
             std::ostream& err) {
  const std::string command = argc >= 2 ? argv[1] : "";
  if (argc != 3 || (command != "verify" && command != "dump" && command != "load" && command != "ics")) {
    err << "usage: gomemlet-tool verify|dump|load|ics FILE\n"
           "  verify FILE         check a memlet file without changing it\n"
           "  dump FILE           every memlet as one line of text\n"
           "  load FILE < DUMP    build a new memlet file from a dump\n"
           "  ics FILE            the memlets as an iCalendar\n";
    return 2;
  }
  const std::string path = argv[2];
  if (command == "verify") return run_verify(files, path, out, err);
  if (command == "dump") return run_dump(files, path, out, err);
  if (command == "load") return run_load(files, path, in, out, err);
  return run_ics(files, path, out, err);
}

}  // namespace gm::tool
