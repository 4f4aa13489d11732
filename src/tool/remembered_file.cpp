#include "tool/remembered_file.h"

#include <ostream>

#include "memlet_store/control_file.h"
#include "memlet_store/memlet_file_name.h"

namespace gm::tool {

bool remembered_file_path(FileLayer& files, std::string& path, std::ostream& err) {
  const RememberedName remembered = read_control_file(files);
  if (remembered.unusable) {
    err << "gomemlet-tool: no FILE given, and GOMEMLET.CTL holds a name the program cannot offer "
           "(over 30 characters, or a control character)\n";
    return false;
  }
  if (remembered.name.is_blank()) {
    err << "gomemlet-tool: no FILE given, and no GOMEMLET.CTL here naming the memlet file\n";
    return false;
  }
  path = memlet_file_path(files, remembered.name);
  return true;
}

}  // namespace gm::tool
