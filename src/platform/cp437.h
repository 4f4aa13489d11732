#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gm {

// Code page 437 <-> Unicode. Every byte has a glyph, so text written with
// write_text never sends a raw control character to the terminal.
char32_t cp437_to_unicode(unsigned char c);
// 0 when the code point has no code page 437 form (or only a control form).
int unicode_to_cp437(char32_t cp);
void append_utf8(std::string& out, char32_t cp);
std::string cp437_to_utf8(std::string_view text);
// The UTF-8 character at the start of text (not empty): its code point and
// its length in bytes. False, with length 1, when the bytes there are not a
// well-formed character (a stray continuation byte, a cut-off or overlong
// sequence, a surrogate, beyond U+10FFFF).
bool decode_utf8(std::string_view text, char32_t& cp, std::size_t& length);

// Box-drawing characters as code page 437 bytes.
namespace box {
inline constexpr char top_left = '\xC9';      // ╔
inline constexpr char horizontal = '\xCD';    // ═
inline constexpr char top_right = '\xBB';     // ╗
inline constexpr char vertical = '\xBA';      // ║
inline constexpr char bottom_left = '\xC8';   // ╚
inline constexpr char bottom_right = '\xBC';  // ╝
inline constexpr char thin_vertical = '\xB3'; // │
inline constexpr char tee_up = '\xCF';        // ╧
}  // namespace box

}  // namespace gm
