#pragma once
// The memlet file that the program used last, as GOMEMLET.CTL in the
// current directory names it: the default FILE of agenda and notify.
#include <string>

#include "keyed_file/file_layer.h"

namespace gm::tool {

// False when there is no such file or it names nothing.
bool remembered_file_name(FileLayer& files, std::string& name);

}  // namespace gm::tool
