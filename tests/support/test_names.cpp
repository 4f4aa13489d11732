/*
 * Turns keys and free text into printable names for test output. A key is named by its kind first,
 * because the same code means different things as a character and as a scan code.
 */
#include "support/test_names.h"

#include <cstdio>

namespace gm {

std::string key_name(const Key& key) {
  if (key.kind == Key::Kind::end_of_input) return "EndOfInput";
  if (key.kind == Key::Kind::character) {
    switch (key.code) {
      case 8: return "Backspace";
      case 9: return "Tab";
      case 13: return "Enter";
      case 27: return "Esc";
      default: break;
    }
    // A blank (32) lies outside the range and prints as "Char32", since it would be invisible as
    // itself.
    if (key.code > 32 && key.code < 127) return std::string(1, static_cast<char>(key.code));
    return "Char" + std::to_string(key.code);
  }
  switch (key.code) {
    case scan::f1: return "F1";
    case scan::f2: return "F2";
    case scan::f3: return "F3";
    case scan::f4: return "F4";
    case scan::f5: return "F5";
    case scan::up: return "Up";
    case scan::down: return "Down";
    case scan::left: return "Left";
    case scan::right: return "Right";
    case scan::home: return "Home";
    case scan::end: return "End";
    case scan::ins: return "Ins";
    case scan::del: return "Del";
    case scan::page_up: return "PageUp";
    case scan::page_down: return "PageDown";
    default: return "Scan" + std::to_string(key.code);
  }
}

void PrintTo(const Key& key, std::ostream* os) { *os << key_name(key); }

}  // namespace gm

namespace gm::test {

std::string name_part(std::string_view text) {
  std::string out;
  for (char ch : text) {
    // Unsigned, so that a byte such as 0x82 prints as "x82" and not as a sign-extended negative
    // number.
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      out.push_back(ch);
    } else if (c == ' ') {
      out.push_back('_');
    } else {
      // Holds 'x', two hex digits and the closing zero exactly.
      char hex[4];
      std::snprintf(hex, sizeof hex, "x%02X", c);
      out += hex;
    }
  }
  return out.empty() ? "Empty" : out;
}

}  // namespace gm::test
