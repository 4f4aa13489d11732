#pragma once
// The program's own files in the current directory beside the memlet file:
// the control file, the listing's work file, the help text and the printer.
// None of them may be a memlet file: the program would overwrite it (the
// work file), append to it (the printer) or read it as text.
#include <string>
#include <string_view>

#include "keyed_file/file_layer.h"

namespace gm {

inline constexpr std::string_view help_file_name = "GOMEMLET.HLP";

// Why a memlet file may not be at `path` (as the file system sees it), in
// plain words, or "" when it may: the file there is one of the side files
// under another name, or the name (every link followed) is a side file's,
// in whatever directory, so that no memlet file is made under one, or the
// name is that of a temporary, which would be removed as a leftover. Names
// are compared exactly as the program spells them.
std::string side_file_refusal(FileLayer& files, const std::string& path);

}  // namespace gm
