#pragma once
// The memlet file's name: as the prompt holds it (30 code page 437
// characters, space-filled) and as the file system sees it.
#include <string>
#include <string_view>

#include "keyed_file/file_layer.h"
#include "records/field.h"

namespace gm {

// The name without its trailing spaces, in code page 437.
std::string_view trimmed_name(const Field<30>& memlet_file_name);

// The name the memlet file has on disk: trimmed, in UTF-8. Older builds
// named the file in code page 437 bytes: while nothing has the UTF-8 name
// and a file has the old one, that file is the user's memlet file and its
// old name is the one given.
std::string memlet_file_path(FileLayer& files, const Field<30>& memlet_file_name);

}  // namespace gm
