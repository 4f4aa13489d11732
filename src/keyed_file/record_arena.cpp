#include "keyed_file/record_arena.h"

#include <algorithm>
#include <utility>

namespace gm {

char* RecordArena::take_block(std::size_t n) {
  blocks_.push_back({std::make_unique_for_overwrite<char[]>(n), n});
  total_ += n;
  next_ = end_ = nullptr;
  return blocks_.back().bytes.get();
}

void RecordArena::resume(char* from) {
  const Block& b = blocks_.back();
  next_ = from;
  end_ = b.bytes.get() + b.size;
}

char* RecordArena::allocate(std::size_t n) {
  if (static_cast<std::size_t>(end_ - next_) < n) {
    std::size_t size = std::max(n, kDefaultBlock);
    char* p = take_block(size);
    resume(p);
  }
  char* p = next_;
  next_ += n;
  return p;
}

void RecordArena::give_back(char* p) { next_ = p; }

void RecordArena::clear() {
  blocks_.clear();
  next_ = end_ = nullptr;
  total_ = 0;
}

void RecordArena::swap(RecordArena& other) noexcept {
  blocks_.swap(other.blocks_);
  std::swap(next_, other.next_);
  std::swap(end_, other.end_);
  std::swap(total_, other.total_);
}

}  // namespace gm
