#include "tool/import_description.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/cp437.h"
#include "records/word_wrap.h"
#include "tool/ics_content_line.h"
#include "tool/text_scan.h"

namespace gm::tool {
namespace {

constexpr std::size_t max_lines = 8;

bool has_text(std::string_view line) { return line.find_first_not_of(' ') != std::string_view::npos; }

// The next line of a TEXT value as it reads (its escapes undone) into out,
// up to the escaped line end that ends it; false when none is left.
bool next_text_line(std::string_view& value, bool& more, std::string& out) {
  out.clear();
  if (!more) return false;
  for (;;) {
    const std::size_t backslash = value.find('\\');
    out.append(value.substr(0, backslash));
    if (backslash == std::string_view::npos) {
      value = {};
      more = false;
      return true;
    }
    const char e = backslash + 1 < value.size() ? value[backslash + 1] : '\0';
    value.remove_prefix(backslash + 1);
    if (e == 'n' || e == 'N') {
      value.remove_prefix(1);
      return true;
    }
    if (e == '\\' || e == ';' || e == ',') {
      out += e;
      value.remove_prefix(1);
    } else {
      out += '\\';  // not an escape: the backslash stays
    }
  }
}

// Calls each(line) for the lines of a TEXT value as it reads, while each
// gives true.
template <typename Each>
bool for_each_text_line(std::string_view value, std::string& line, Each each) {
  bool more = true;
  while (next_text_line(value, more, line))
    if (!each(std::string_view(line))) return false;
  return true;
}

// The first line of a TEXT value that has more than blanks, into line;
// false when it has none.
bool first_line_with_text(std::string_view value, std::string& line) {
  bool found = false;
  for_each_text_line(value, line, [&](std::string_view l) { return !(found = has_text(l)); });
  return found;
}

// UTF-8 as code page 437 characters of codes 32 to 255, which a description
// holds; false with the reason at the first that is none of them.
bool to_cp437(std::string_view utf8, const char* field, std::string& out, std::string& why) {
  out.clear();
  out.reserve(utf8.size());
  const char* const begin = utf8.data();
  const char* const end = begin + utf8.size();
  for (std::size_t i = 0; i < utf8.size();) {
    // Plain ASCII, as most text is, goes over in whole runs.
    const std::size_t run = static_cast<std::size_t>(next_special<false>(begin + i, end) - (begin + i));
    out.append(utf8, i, run);
    i += run;
    if (i == utf8.size()) break;
    const auto c = static_cast<unsigned char>(utf8[i]);
    char32_t cp = 0;
    std::size_t used = 1;
    if (c < 128) {
      cp = c;  // a control character: no description holds one
    } else if (!decode_utf8(utf8.substr(i), cp, used)) {
      return why = std::string(field) + " is not valid UTF-8 (at byte " + std::to_string(i + 1) + ")", false;
    }
    // ⌂ is how code 127 shows, and how the ics command writes it.
    const int mapped = c < 128 ? 0 : cp == cp437_to_unicode(127) ? 127 : unicode_to_cp437(cp);
    if (mapped < 32) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
      const std::string shown = c < 32 || c == 127 ? "" : "\"" + std::string(utf8.substr(i, used)) + "\" ";
      why = std::string(field) + ": the character " + shown + "(" + code + ") has no code page 437 form";
      return false;
    }
    out += static_cast<char>(mapped);
    i += used;
  }
  return true;
}

}  // namespace

void append_event_title(std::string& out, const IcsEvent& e, TextScratch& s) {
  for (const IcsProperty* p : {&e.summary, &e.description})
    if (p->present() && first_line_with_text(p->value, s.line)) return void(out.append(s.line));
  out.append(no_title);
}

bool import_description(const IcsEvent& e, ImportedDescription& out, std::string& why, long& line,
                        TextScratch& s) {
  // The ics command writes the first line with text as the SUMMARY and the
  // whole text as the DESCRIPTION: the SUMMARY then comes in once.
  bool repeated = false;
  if (e.summary.present() && e.description.present()) {
    unescape_text(e.summary.value, s.summary);
    repeated = s.summary.find('\n') == std::string::npos && has_text(s.summary) &&
               first_line_with_text(e.description.value, s.line) && s.line == s.summary;
  }
  out.text.fill(' ');
  out.cut = false;
  std::size_t lines = 0;
  auto put = [&](std::string_view wrapped) {
    if (lines < max_lines) {
      wrapped.copy(out.text.data() + lines * description_line_width, description_line_width);
    } else if (has_text(wrapped)) {
      out.cut = true;
    }
    ++lines;
  };
  for (auto [p, field] : {std::pair{&e.summary, "SUMMARY"}, std::pair{&e.description, "DESCRIPTION"}}) {
    if (!p->present() || (repeated && p == &e.summary)) continue;
    const bool good = for_each_text_line(p->value, s.description, [&](std::string_view utf8) {
      if (!to_cp437(utf8, field, s.line, why)) return false;
      for_each_wrapped_line(s.line, put);
      return true;
    });
    if (!good) return line = p->line, false;
  }
  // The length: up to the last character that is not a blank, in the
  // lines written.
  const std::size_t used = std::min(lines, max_lines) * description_line_width;
  const std::size_t last = out.text.view().substr(0, used).find_last_not_of(' ');
  out.length = last == std::string_view::npos ? 0 : static_cast<int>(last + 1);
  if (out.length == 0) {
    out.text.assign(no_title);
    out.length = static_cast<int>(no_title.size());
  }
  return true;
}

}  // namespace gm::tool
