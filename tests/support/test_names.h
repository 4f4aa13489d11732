#pragma once
// Readable names for the cases of parameterised tests, so that a failure
// names its case instead of showing the parameter's raw bytes.
#include <ostream>
#include <string>
#include <string_view>

#include "platform/key.h"

namespace gm {

// A key as the keyboard names it: "F1", "Tab", "Esc", "a".
std::string key_name(const Key& key);
// How a test prints a key parameter: by its name.
void PrintTo(const Key& key, std::ostream* os);

}  // namespace gm

namespace gm::test {

// Text as part of a test name, which may hold only letters, digits and
// '_': letters and digits stay, a blank becomes '_', any other character
// 'x' and its code in hex ("^^" is "x5Ex5E").
std::string name_part(std::string_view text);

}  // namespace gm::test
