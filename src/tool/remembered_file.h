#pragma once
// The memlet file that the program used last, as GOMEMLET.CTL in the
// current directory names it: the default FILE of agenda and notify.
#include <iosfwd>
#include <string>

#include "keyed_file/file_layer.h"

namespace gm::tool {

// The path of that file, found as the program finds it (the old code page
// 437 name where only that exists). False, with the reason on err, when the
// control file names none, or a name the program would not offer.
bool remembered_file_path(FileLayer& files, std::string& path, std::ostream& err);

}  // namespace gm::tool
