#pragma once
// The description's word wrap: where a word cut by the end of a 50-character
// line moves to the next one. The description editor applies it as the
// cursor passes a line end; the companion tool's import lays text out with
// it, so an imported description reads as if it had been typed.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace gm {

inline constexpr std::size_t description_line_width = 50;

// How many characters at the end of a full line (50 characters) move to the
// next line: the word after the line's last space, or 0 when the line ends
// in a space, "." or "-", or has no space after its first character (a word
// longer than a line stays split).
std::size_t wrapped_word_length(std::string_view line);

// The lines a text gives when typed into empty lines of 50 characters
// without a break: a line is full at 50, and when more text follows, the
// word cut by the line end moves down with the cursor, as wrapped_word_length
// says. Each line is at most 50 characters, with what was typed as it was
// (blanks included). An empty text gives one empty line.
std::vector<std::string> wrap_description_text(std::string_view text);

}  // namespace gm
