#pragma once
// The description's word wrap: where a word cut by the end of a 50-character
// line moves to the next one. The description editor applies it as the
// cursor passes a line end; the companion tool's import lays text out with
// it, so an imported description reads as if it had been typed.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "records/memlet_record.h"

namespace gm {


// How many characters at the end of a full line (50 characters) move to the
// next line: the word after the line's last space, or 0 when the line ends
// in a space, "." or "-", or has no space after its first character (a word
// longer than a line stays split).
std::size_t wrapped_word_length(std::string_view line);

// The lines a text gives when typed into empty lines of 50 characters
// without a break: a line is full at 50, and when more text follows, the
// word cut by the line end moves down with the cursor, as wrapped_word_length
// says, leaving blanks in its place. Calls line(std::string_view) for each
// line in order, each at most 50 characters; an empty text gives one empty
// line.
template <typename Line>
void for_each_wrapped_line(std::string_view text, Line&& line) {
  char filling[description_line_width];
  std::size_t used = 0;  // characters of the line being filled, in `filling`
  for (;;) {
    const std::size_t room = description_line_width - used;
    if (text.size() <= room) {
      if (used == 0) return line(text);
      std::memcpy(filling + used, text.data(), text.size());
      return line(std::string_view(filling, used + text.size()));
    }
    // The line fills up and more follows: the cursor passes its end, and
    // the cut word goes along to the next line.
    std::memcpy(filling + used, text.data(), room);
    text.remove_prefix(room);
    const std::size_t moved = wrapped_word_length(std::string_view(filling, description_line_width));
    char word[description_line_width];
    std::memcpy(word, filling + description_line_width - moved, moved);
    std::memset(filling + description_line_width - moved, ' ', moved);
    line(std::string_view(filling, description_line_width));
    std::memcpy(filling, word, moved);
    used = moved;
  }
}

// The same lines, each as a string.
std::vector<std::string> wrap_description_text(std::string_view text);

}  // namespace gm
