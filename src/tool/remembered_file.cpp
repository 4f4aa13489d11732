/*
 * Reads up to 256 bytes of a small file and cuts the remembered name out of them.
 */
#include "tool/remembered_file.h"

#include <string_view>

namespace gm::tool {

bool remembered_file_name(FileLayer& files, std::string& name) {
  int handle = -1;
  if (files.open("GOMEMLET.CTL", OpenMode::read_only, handle) != 0) return false;
  char buffer[256];
  std::size_t got = 0;
  const int e = files.pread(handle, buffer, sizeof buffer, 0, got);
  files.close(handle);
  if (e != 0) return false;
  std::string_view line(buffer, got);
  // Without a line end, find_first_of gives npos and substr keeps everything that was read.
  line = line.substr(0, line.find_first_of("\r\n"));
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  name = std::string(line);
  return !name.empty();
}

}  // namespace gm::tool
