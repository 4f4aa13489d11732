#include "tool/ics_unfold.h"

#include <cstring>

namespace gm::tool {
namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

UnfoldedLines::UnfoldedLines(ByteSource source, std::size_t piece) : source_(std::move(source)), buffer_(piece) {}

void UnfoldedLines::hold() {
  held_ = true;
  held_from_ = at_;
}

void UnfoldedLines::release() {
  held_ = false;
  // One buffer is kept for the next time, so reading takes turns between two.
  if (spare_.empty() && !retired_.empty()) spare_ = std::move(retired_.back());
  retired_.clear();
}

bool UnfoldedLines::refill() {
  // What must stay where it is: the held lines; else nothing read yet is
  // needed, and what waits beyond the stretch moves to the front.
  std::size_t start = end_, total = end_ + after_;
  if (!held_) {
    std::memmove(buffer_.data(), buffer_.data() + start, after_);
    start = 0;
    total = after_;
  }
  for (;;) {
    if (!ended_) {
      if (total == buffer_.size()) {
        // Full. Held lines stay valid in the buffer they are in; reading
        // goes on in another, bigger when they fill more than half.
        const std::size_t keep = held_ ? held_from_ : 0;
        const std::size_t kept = total - keep;
        const std::size_t size = kept * 2 > buffer_.size() ? buffer_.size() * 2 : buffer_.size();
        std::vector<char> next = spare_.size() >= size ? std::move(spare_) : std::vector<char>(size);
        spare_.clear();
        std::memcpy(next.data(), buffer_.data() + keep, kept);
        if (held_) retired_.push_back(std::move(buffer_));
        buffer_ = std::move(next);
        start -= keep;
        total = kept;
        held_from_ = 0;
      }
      const std::size_t got = source_(buffer_.data() + total, buffer_.size() - total);
      ended_ = got == 0;
      total += got;
    }
    const char* data = buffer_.data();
    end_ = 0;
    if (ended_) {
      end_ = total;
      break;
    }
    // The stretch ends after the last line end that no continuation follows.
    for (std::size_t i = total - 1; i-- > start;) {
      if (data[i] == '\n' && !blank(data[i + 1])) {
        end_ = i + 1;
        break;
      }
    }
    if (end_ > 0) break;
  }
  at_ = start;
  after_ = total - end_;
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
