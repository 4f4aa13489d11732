// gomemlet-tool: verify, dump, load and export a memlet file.
#include <iostream>

#include "keyed_file/file_layer.h"
#include "tool/tool_commands.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  gm::PosixFileLayer files;
  return gm::tool::run_tool(files, argc, argv, std::cin, std::cout, std::cerr);
}
