#include "tool/ics_content_line.h"

namespace gm::tool {
namespace {

// Letters, digits and '-', by a table: the test runs for every byte of
// every name.
struct NameChars {
  bool is[256] = {};
  constexpr NameChars() {
    for (int c = 'A'; c <= 'Z'; ++c) is[c] = is[c + 32] = true;
    for (int c = '0'; c <= '9'; ++c) is[c] = true;
    is[static_cast<unsigned char>('-')] = true;
  }
};
constexpr NameChars name_chars;

bool name_char(char c) { return name_chars.is[static_cast<unsigned char>(c)]; }

// The end of a parameter value that starts at i: past its closing quote,
// or at the first ';', ':' or ',' of an unquoted one. npos when a quote is
// never closed.
std::size_t value_end(std::string_view s, std::size_t i) {
  if (i < s.size() && s[i] == '"') {
    const std::size_t close = s.find('"', i + 1);
    return close == std::string_view::npos ? close : close + 1;
  }
  while (i < s.size() && s[i] != ';' && s[i] != ':' && s[i] != ',') ++i;
  return i;
}

}  // namespace

bool parse_content_line(std::string_view text, ParsedLine& out) {
  std::size_t i = 0;
  while (i < text.size() && name_char(text[i])) ++i;
  if (i == 0 || i == text.size() || (text[i] != ';' && text[i] != ':')) return false;
  out.name = text.substr(0, i);
  const std::size_t parameters_from = i;
  // Each parameter: ';' NAME '=' VALUE *(',' VALUE); a quoted value may hold
  // ':' and ';'.
  while (i < text.size() && text[i] == ';') {
    const std::size_t equals = text.find('=', i);
    if (equals == std::string_view::npos) return false;
    i = equals;
    do {
      i = value_end(text, i + 1);
      if (i == std::string_view::npos) return false;
    } while (i < text.size() && text[i] == ',');
  }
  if (i >= text.size() || text[i] != ':') return false;
  out.parameters = text.substr(parameters_from, i - parameters_from);
  out.value = text.substr(i + 1);
  return true;
}

std::optional<std::string_view> parameter(const ParsedLine& line, std::string_view upper_name) {
  const std::string_view p = line.parameters;
  std::size_t i = 0;
  while (i < p.size() && p[i] == ';') {
    const std::size_t equals = p.find('=', i);
    const std::string_view name = p.substr(i + 1, equals - i - 1);
    const std::size_t from = equals + 1;
    const std::size_t end = value_end(p, from);
    if (name_is(name, upper_name)) {
      std::string_view v = p.substr(from, end - from);
      if (v.size() >= 2 && v.front() == '"') v = v.substr(1, v.size() - 2);
      return v;
    }
    // Further values of the same parameter.
    i = end;
    while (i < p.size() && p[i] == ',') i = value_end(p, i + 1);
  }
  return std::nullopt;
}

void unescape_text(std::string_view value, std::string& out) {
  out.clear();
  for (;;) {
    const std::size_t backslash = value.find('\\');
    out.append(value.substr(0, backslash));
    if (backslash == std::string_view::npos) return;
    const char e = backslash + 1 < value.size() ? value[backslash + 1] : '\0';
    if (e == '\\' || e == ';' || e == ',') {
      out += e;
    } else if (e == 'n' || e == 'N') {
      out += '\n';
    } else {
      out += '\\';
      value.remove_prefix(backslash + 1);
      continue;
    }
    value.remove_prefix(backslash + 2);
  }
}

std::string unescape_text(std::string_view value) {
  std::string out;
  unescape_text(value, out);
  return out;
}

}  // namespace gm::tool
