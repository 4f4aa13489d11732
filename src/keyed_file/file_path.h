#pragma once
#include <string>
#include <string_view>

#include "keyed_file/file_layer.h"

namespace gm {

// The directory part of a path: "." for a bare name, "/" for a name in the
// root.
std::string directory_of(std::string_view path);

// ".xxxxxxxx": eight random hex digits for a temporary's name, so that no
// two runs pick the same name and nothing already lying beside a file under
// a fixed name is ever opened. A clash only costs another try.
std::string unique_suffix();

// The infix of a keyed file's temporaries: `<name>.kftmp.` and eight hex
// digits.
inline constexpr std::string_view temporary_infix = ".kftmp";

// Whether `name` (a bare name in a directory) is `base`, then `infix`, then
// a unique_suffix(): one of the temporaries written beside the file `base`.
bool is_temporary_name(std::string_view base, std::string_view infix, std::string_view name);

// Removes from `dir` the temporaries of `base` with `infix` that their
// writers left behind (killed half-way): regular files only, never through
// a link, and never one that its writer still holds locked while it writes
// it. Failures are ignored: this only tidies up.
void remove_left_temporaries(FileLayer& files, const std::string& dir, std::string_view base,
                             std::string_view infix);

}  // namespace gm
