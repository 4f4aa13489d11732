#pragma once
// One unfolded content line of an iCalendar file, NAME;PARAM=VALUE:VALUE,
// taken apart without copying, and the TEXT escapes of a value undone.
#include <optional>
#include <string>
#include <string_view>

namespace gm::tool {

struct ParsedLine {
  std::string_view name;        // as written; names compare without case
  std::string_view parameters;  // everything between the name and the ':'
  std::string_view value;
};

// False when the line has no ':' after its name and parameters, or its name
// holds anything but letters, digits and '-'.
bool parse_content_line(std::string_view text, ParsedLine& out);

// Whether a name is `upper_name` in any case. Inline: it runs for every
// line, often more than once.
inline bool name_is(std::string_view name, std::string_view upper_name) {
  if (name.size() != upper_name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != upper_name[i]) return false;
  }
  return true;
}

// The first value of the parameter (TZID, VALUE, ...), without its quotes;
// nothing when the line has no such parameter.
std::optional<std::string_view> parameter(const ParsedLine& line, std::string_view upper_name);

// A TEXT value as it reads: \\ \; \, become the character and \n or \N a
// line end; a backslash before anything else stays as it was written.
std::string unescape_text(std::string_view value);
// The same into out, whose room is used again.
void unescape_text(std::string_view value, std::string& out);

}  // namespace gm::tool
