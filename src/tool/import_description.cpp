#include "tool/import_description.h"

#include <cstdio>
#include <tuple>
#include <vector>

#include "platform/cp437.h"
#include "records/memlet_record.h"
#include "records/word_wrap.h"
#include "tool/ics_content_line.h"

namespace gm::tool {
namespace {

constexpr std::size_t max_lines = 8;

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', from);
    lines.push_back(text.substr(from, nl - from));
    if (nl == std::string::npos) return lines;
    from = nl + 1;
  }
}

bool has_text(const std::string& line) { return line.find_first_not_of(' ') != std::string::npos; }

// UTF-8 as code page 437 characters of codes 32 to 255, which a description
// holds; false with the reason at the first that is none of them.
bool to_cp437(const std::string& utf8, const char* field, std::string& out, std::string& why) {
  out.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    char32_t cp = 0;
    std::size_t used = 1;
    if (c < 128) {
      cp = c;  // a control character: no description holds one
    } else if (!decode_utf8(std::string_view(utf8).substr(i), cp, used)) {
      return why = std::string(field) + " is not valid UTF-8 (at byte " + std::to_string(i + 1) + ")", false;
    }
    // ⌂ is how code 127 shows, and how the ics command writes it.
    const int mapped = c < 128 ? 0 : cp == cp437_to_unicode(127) ? 127 : unicode_to_cp437(cp);
    if (mapped < 32) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
      const std::string shown = c < 32 || c == 127 ? "" : "\"" + utf8.substr(i, used) + "\" ";
      why = std::string(field) + ": the character " + shown + "(" + code + ") has no code page 437 form";
      return false;
    }
    out += static_cast<char>(mapped);
    i += used;
  }
  return true;
}

}  // namespace

std::string event_title(const IcsEvent& e) {
  for (const IcsProperty* p : {&e.summary, &e.description}) {
    if (!p->present()) continue;
    for (const std::string& line : split_lines(unescape_text(p->value)))
      if (has_text(line)) return line;
  }
  return std::string(no_title);
}

bool import_description(const IcsEvent& e, ImportedDescription& out, std::string& why, long& line) {
  std::vector<std::string> summary, description;
  for (auto [p, field, lines] : {std::tuple{&e.summary, "SUMMARY", &summary},
                                 std::tuple{&e.description, "DESCRIPTION", &description}}) {
    if (!p->present()) continue;
    // Line ends first: code page 437 has a glyph for the line-feed byte.
    for (const std::string& utf8 : split_lines(unescape_text(p->value))) {
      lines->emplace_back();
      if (!to_cp437(utf8, field, lines->back(), why)) return line = p->line, false;
    }
  }
  // The ics command writes the first line with text as the SUMMARY and the
  // whole text as the DESCRIPTION: the SUMMARY then comes in once.
  std::size_t first = 0;
  while (first < description.size() && !has_text(description[first])) ++first;
  const bool repeated = summary.size() == 1 && first < description.size() && description[first] == summary[0];
  std::vector<std::string> texts = repeated ? description : summary;
  if (!repeated) texts.insert(texts.end(), description.begin(), description.end());

  std::vector<std::string> lines;
  for (const std::string& t : texts)
    for (std::string& l : wrap_description_text(t)) lines.push_back(std::move(l));
  while (!lines.empty() && !has_text(lines.back())) lines.pop_back();
  if (lines.empty()) lines.push_back(std::string(no_title));
  out.cut = lines.size() > max_lines;
  if (out.cut) lines.resize(max_lines);
  out.text = Field<400>();
  for (std::size_t k = 0; k < lines.size(); ++k)
    lines[k].copy(out.text.data() + k * description_line_width, description_line_width);
  out.length = measure_description(out.text);
  return true;
}

}  // namespace gm::tool
