#pragma once
// The memlet file the program used last, as GOMEMLET.CTL in the current
// directory names it: the default FILE of the commands that take none.
#include <string>

#include "keyed_file/file_layer.h"

namespace gm::tool {

// The first line of GOMEMLET.CTL without its line end and trailing blanks.
// Its bytes are the file's name as it was created, so they are taken as
// they are. False when there is no such file or it names nothing.
bool remembered_file_name(FileLayer& files, std::string& name);

}  // namespace gm::tool
