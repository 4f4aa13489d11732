#include "tool/ics_unfold.h"

#include <cstring>

namespace gm::tool {
namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

UnfoldedLines::UnfoldedLines(ByteSource source, std::size_t piece) : source_(std::move(source)), buffer_(piece) {}

bool UnfoldedLines::refill() {
  char* const b = buffer_.data();
  std::memmove(b, b + end_, after_);
  std::size_t held = after_;
  at_ = end_ = after_ = 0;
  for (;;) {
    if (!ended_) {
      if (held == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // one line longer than the buffer
      const std::size_t got = source_(buffer_.data() + held, buffer_.size() - held);
      ended_ = got == 0;
      held += got;
    }
    const char* data = buffer_.data();
    if (ended_) {
      end_ = held;
      break;
    }
    // The stretch ends after the last line end that no continuation follows.
    for (std::size_t i = held - 1; i-- > 0;) {
      if (data[i] == '\n' && !blank(data[i + 1])) {
        end_ = i + 1;
        break;
      }
    }
    if (end_ > 0) break;
  }
  after_ = held - end_;
  // A byte order mark is no part of the first line.
  if (first_ && end_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) at_ = 3;
  first_ = false;
  return end_ > at_;
}

bool UnfoldedLines::next(ContentLine& line) {
  for (;;) {
    if (at_ >= end_ && !refill()) return false;
    char* const file = buffer_.data();
    line.number = number_ + 1;
    char* const start = file + at_;
    std::size_t length = 0;  // of the unfolded line so far, from start
    // Each physical line is appended where the line so far ends; a
    // continuation drops its line end and its first blank.
    bool first = true;
    do {
      const std::size_t from = first ? at_ : at_ + 1;
      const void* nl = std::memchr(file + from, '\n', end_ - from);
      const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - file) : end_;
      std::size_t piece = end - from;
      if (piece > 0 && file[end - 1] == '\r') --piece;
      if (!first) std::memmove(start + length, file + from, piece);
      length += piece;
      at_ = nl ? end + 1 : end;
      ++number_;
      first = false;
    } while (at_ < end_ && blank(file[at_]));
    line.text = std::string_view(start, length);
    if (length > 0) return true;
  }
}

}  // namespace gm::tool
