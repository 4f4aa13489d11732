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
  std::vector<std::string> lines;
  for_each_wrapped_line(text, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

}  // namespace gm
