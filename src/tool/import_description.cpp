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

// The lines of a TEXT value as it reads, its escapes undone, in UTF-8 or
// as the code page 437 characters a description holds.
class TextLines {
 public:
  explicit TextLines(std::string_view value) : at_(value.data()), end_(value.data() + value.size()) {}

  // The next line in UTF-8 into out; false when none is left.
  bool next_utf8(std::string& out) { return next(out, nullptr, nullptr); }
  // The same as code page 437 characters of codes 32 to 255; false with the
  // reason in why (and more() still true) at the first character that is
  // none of them.
  bool next_cp437(std::string& out, const char* field, std::string& why) { return next(out, field, &why); }
  bool more() const { return more_; }

 private:
  bool next(std::string& out, const char* field, std::string* why) {
    out.clear();
    if (!more_) return false;
    std::size_t utf8_bytes = 0;  // of the line as it reads, for the place of a fault
    for (;;) {
      // Plain ASCII, as most text is, goes over in whole runs.
      const char* run = next_special<true>(at_, end_);
      out.append(at_, run);
      utf8_bytes += static_cast<std::size_t>(run - at_);
      at_ = run;
      if (at_ == end_) {
        more_ = false;
        return true;
      }
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '\\') {
        const char e = at_ + 1 < end_ ? at_[1] : '\0';
        if (e == 'n' || e == 'N') {
          at_ += 2;
          return true;
        }
        const bool escape = e == '\\' || e == ';' || e == ',';
        out += escape ? e : '\\';  // a backslash before anything else stays
        at_ += escape ? 2 : 1;
        ++utf8_bytes;
        continue;
      }
      char32_t cp = c;
      std::size_t used = 1;
      if (c >= 128 && !decode_utf8(std::string_view(at_, static_cast<std::size_t>(end_ - at_)), cp, used)) {
        if (why == nullptr) {
          out += static_cast<char>(c);
          ++at_;
          continue;
        }
        *why = std::string(field) + " is not valid UTF-8 (at byte " + std::to_string(utf8_bytes + 1) + ")";
        return false;
      }
      if (why == nullptr) {
        out.append(at_, used);
      } else {
        // ⌂ is how code 127 shows, and how the ics command writes it.
        const int mapped = c < 128 ? 0 : cp == cp437_to_unicode(127) ? 127 : unicode_to_cp437(cp);
        if (mapped < 32) {
          char code[16];
          std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
          const std::string shown = c < 32 || c == 127 ? "" : "\"" + std::string(at_, used) + "\" ";
          *why = std::string(field) + ": the character " + shown + "(" + code + ") has no code page 437 form";
          return false;
        }
        out += static_cast<char>(mapped);
      }
      at_ += used;
      utf8_bytes += used;
    }
  }

  const char* at_;
  const char* end_;
  bool more_ = true;
};

// The first line of a TEXT value that has more than blanks, in code page
// 437 when that is had; false when there is none.
bool first_line_with_text(std::string_view value, std::string& line, bool cp437) {
  TextLines lines(value);
  std::string why;
  while (cp437 ? lines.next_cp437(line, "", why) : lines.next_utf8(line))
    if (has_text(line)) return true;
  return false;
}

}  // namespace

void append_event_title(std::string& out, const IcsEvent& e, TextScratch& s) {
  // A SUMMARY with no escape in it reads as it is written.
  const std::string_view summary = e.summary.value;
  if (e.summary.present() && summary.find('\\') == std::string_view::npos && has_text(summary))
    return void(out.append(summary));
  for (const IcsProperty* p : {&e.summary, &e.description})
    if (p->present() && first_line_with_text(p->value, s.line, false)) return void(out.append(s.line));
  out.append(no_title);
}

bool import_description(const IcsEvent& e, ImportedDescription& out, std::string& why, long& line,
                        TextScratch& s) {
  // The ics command writes the first line with text as the SUMMARY and the
  // whole text as the DESCRIPTION: the SUMMARY then comes in once.
  bool repeated = false;
  if (e.summary.present() && e.description.present()) {
    const std::string_view summary = e.summary.value, description = e.description.value;
    const std::string_view rest =
        description.starts_with(summary) ? description.substr(summary.size()) : std::string_view("x");
    if (summary.find('\\') == std::string_view::npos && has_text(summary) &&
        (rest.empty() || rest.starts_with("\\n") || rest.starts_with("\\N"))) {
      // Written alike, escapes and all: the description's first line is the summary.
      repeated = true;
    } else {
      TextLines first(summary);
      repeated = first.next_cp437(s.summary, "", why) && !first.more() && has_text(s.summary) &&
                 first_line_with_text(description, s.line, true) && s.line == s.summary;
    }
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
    TextLines text(p->value);
    while (text.next_cp437(s.line, field, why)) for_each_wrapped_line(s.line, put);
    if (text.more()) return line = p->line, false;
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
