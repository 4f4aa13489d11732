#pragma once
#include <string>
#include <string_view>

namespace gm {

// The directory part of a path: "." for a bare name, "/" for a name in the
// root.
std::string directory_of(std::string_view path);

}  // namespace gm
