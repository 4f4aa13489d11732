#pragma once
// Opening a memlet file for reading only, with a clear word for each way
// it can fail.
#include <iosfwd>
#include <string>

#include "keyed_file/keyed_file.h"

namespace gm::tool {

// What an open status means to the user, e.g. "is in use by GO-MEMLET".
std::string open_failure_text(FileStatus status);
// The same, told apart by what lay behind it: a name that kept moving to
// another file is not a file in use.
std::string open_failure_text(FileStatus status, const FileError& error);
// open_input; on failure writes "gomemlet-tool: PATH: why" to err.
bool open_memlet_file_input(KeyedFile& file, const std::string& path, std::ostream& err);

}  // namespace gm::tool
