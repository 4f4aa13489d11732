#pragma once
#include <string>
#include <string_view>

namespace gm {

// The directory part of a path: "." for a bare name, "/" for a name in the
// root.
std::string directory_of(std::string_view path);

// ".xxxxxxxx": eight random hex digits for a temporary's name, so that no
// two runs pick the same name and nothing already lying beside a file under
// a fixed name is ever opened. A clash only costs another try.
std::string unique_suffix();

}  // namespace gm
