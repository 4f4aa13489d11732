#include "records/word_wrap.h"

namespace gm {

std::size_t wrapped_word_length(std::string_view line) {
  if (line.size() != description_line_width) return 0;
  const char last = line.back();
  // A line that ends in a space, a full stop or a hyphen ends cleanly.
  if (last == ' ' || last == '.' || last == '-') return 0;
  // The last space before the final character, not counting one in the
  // first column.
  const std::size_t space = line.find_last_of(' ', line.size() - 2);
  if (space == std::string_view::npos || space == 0) return 0;
  return line.size() - 1 - space;
}

std::vector<std::string> wrap_description_text(std::string_view text) {
  std::vector<std::string> lines(1);
  for (const char c : text) {
    if (lines.back().size() == description_line_width) {
      // The cursor passes the end of a full line: the cut word goes along.
      std::string& full = lines.back();
      const std::size_t moved = wrapped_word_length(full);
      std::string next = full.substr(full.size() - moved);
      full.replace(full.size() - moved, moved, moved, ' ');
      lines.push_back(std::move(next));
    }
    lines.back() += c;
  }
  return lines;
}

}  // namespace gm
