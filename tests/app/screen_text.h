#pragma once
// Screen texts for the tests, written in UTF-8 as they read and turned into
// the code page 437 bytes that the screen model holds.
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace gm::test {

inline std::string cp437(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t cp = b;
    std::size_t n = 1;
    if (b >= 0xF0) { cp = b & 0x07; n = 4; }
    else if (b >= 0xE0) { cp = b & 0x0F; n = 3; }
    else if (b >= 0xC0) { cp = b & 0x1F; n = 2; }
    for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += n;
    out.push_back(cp < 128 ? static_cast<char>(cp) : static_cast<char>(unicode_to_cp437(cp)));
  }
  return out;
}

inline std::string repeat(std::string_view utf8, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += utf8;
  return out;
}

}  // namespace gm::test
