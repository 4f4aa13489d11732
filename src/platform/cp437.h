#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gm {

// Code page 437 <-> Unicode. Every byte has a glyph, so text written with
// write_text never sends a raw control character to the terminal.
//
// Inside the program a character is one code page 437 byte; text that goes
// to or comes from Linux (the terminal, the print file, file names, the
// control and help files, the tool's dump) is UTF-8, converted here and
// nowhere else.
char32_t cp437_to_unicode(unsigned char c);
// 0 when the code point has no code page 437 form (or only a control form).
int unicode_to_cp437(char32_t cp);
void append_utf8(std::string& out, char32_t cp);

// Text to be shown or printed: every byte as its glyph, so no control
// character ever reaches the terminal or the printer.
std::string cp437_to_utf8(std::string_view text);
void append_cp437_as_utf8(std::string& out, std::string_view text);

// A file name, or a line of a text file: bytes below 128 stay as they are
// (a control byte stays a control byte), the upper half becomes UTF-8.
// utf8_to_cp437 gives every such text back exactly.
std::string cp437_name_to_utf8(std::string_view text);

// The UTF-8 character at the start of text (not empty): its code point and
// its length in bytes. False, with length 1, when the bytes there are not a
// well-formed character (a stray continuation byte, a cut-off or overlong
// sequence, a surrogate, beyond U+10FFFF).
bool decode_utf8(std::string_view text, char32_t& cp, std::size_t& length);

// Reads one character from the start of bytes (which holds at least four
// bytes, or all that are left) into out and returns how many bytes it took.
// The UTF-8 form of a code page 437 character becomes its byte; any other
// byte is taken as a code page 437 byte by itself. So text written in code
// page 437 still reads (except where its bytes happen to be the UTF-8 form
// of a code page 437 character: a box character followed by an accented
// letter), and a character that code page 437 lacks shows as the glyphs of
// its bytes rather than vanishing.
std::size_t read_utf8_as_cp437(std::string_view bytes, char& out);
std::string utf8_to_cp437(std::string_view text);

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
