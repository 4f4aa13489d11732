#pragma once
// One key as the rest of the program sees it: an ordinary character of code
// page 437 (1 to 255), an extended key identified by its PC scan code, a
// typed character that code page 437 has no form for (refused with the bell,
// so it does not vanish unnoticed), or the end of all input (keys that ran
// out, or the terminal gone away).

namespace gm {

struct Key {
  enum class Kind { character, extended, outside_cp437, end_of_input };
  Kind kind = Kind::end_of_input;
  int code = 0;  // character code 1..255, or the scan code of an extended key

  static constexpr Key character(int c) { return Key{Kind::character, c}; }
  static constexpr Key extended(int scan) { return Key{Kind::extended, scan}; }
  static constexpr Key outside_cp437() { return Key{Kind::outside_cp437, 0}; }
  static constexpr Key end() { return Key{Kind::end_of_input, 0}; }

  friend constexpr bool operator==(const Key&, const Key&) = default;
};

// PC scan codes of the extended keys the program knows.
namespace scan {
inline constexpr int f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65,
                     f8 = 66, f9 = 67, f10 = 68, f11 = 133, f12 = 134;
inline constexpr int home = 71, up = 72, page_up = 73, left = 75, right = 77,
                     end = 79, down = 80, page_down = 81, ins = 82, del = 83;
// Shift+Tab.
inline constexpr int back_tab = 15;
// Given to an escape sequence nobody recognises: no caller gives it a meaning.
inline constexpr int unknown = 255;
}  // namespace scan

}  // namespace gm
