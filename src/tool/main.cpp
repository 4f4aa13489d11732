// gomemlet-tool: verify, dump, load and export a memlet file, and list the
// things to do of any day.
#include <iostream>

#include "keyed_file/file_layer.h"
#include "platform/system_clock.h"
#include "tool/tool_commands.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  gm::PosixFileLayer files;
  gm::SystemClock clock;
  return gm::tool::run_tool(files, clock, argc, argv, std::cin, std::cout, std::cerr);
}
