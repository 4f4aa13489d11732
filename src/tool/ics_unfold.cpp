#include "tool/ics_unfold.h"

#include <cstring>
#include <string>

namespace gm::tool {

UnfoldedLines::UnfoldedLines(std::string_view file) : file_(file) {
  // A byte order mark is no part of the first line.
  if (file_.starts_with("\xEF\xBB\xBF")) file_.remove_prefix(3);
}

std::string_view UnfoldedLines::physical_line() {
  const char* begin = file_.data() + at_;
  const void* nl = std::memchr(begin, '\n', file_.size() - at_);
  const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - file_.data()) : file_.size();
  std::string_view line = file_.substr(at_, end - at_);
  at_ = nl ? end + 1 : end;
  ++number_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool UnfoldedLines::next(ContentLine& line) {
  for (;;) {
    if (at_ >= file_.size()) return false;
    line.number = number_ + 1;
    line.text = physical_line();
    // Continuations follow; most lines have none and stay views into the file.
    std::string whole;
    bool folded = false;
    while (at_ < file_.size() && (file_[at_] == ' ' || file_[at_] == '\t')) {
      if (!folded) whole.assign(line.text);
      folded = true;
      whole.append(physical_line().substr(1));
    }
    if (folded) line.text = joined_.keep(whole);
    if (!line.text.empty()) return true;
  }
}

}  // namespace gm::tool
