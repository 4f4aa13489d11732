#pragma once
// Why a memlet file was refused, in the plain words the program's standard
// error line and the tool give: the keyed file's own reason, but in the
// words of a memlet file where it has some ("not a memlet file", "another
// copy of the program").
#include <string>

#include "keyed_file/file_error.h"

namespace gm {

std::string memlet_file_refusal(const FileError& error);

}  // namespace gm
