/*
 * Hands out bytes by moving next_ towards end_ in the last block, and takes a new block when the
 * rest is too small. take_block() leaves both null, so allocate() does not touch the caller's
 * block before resume(). Pointers stay good until clear() frees all blocks together.
 */
#include "keyed_file/record_arena.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#include "keyed_file/huge_pages.h"

namespace gm {

RecordArena::~RecordArena() { clear(); }

void RecordArena::release(const Block& b) {
  switch (b.kind) {
    case Kind::heap: std::free(b.bytes); break;
    case Kind::pages: unmap_huge_pages(b.bytes, b.size); break;
  }
}

char* RecordArena::take_block(std::size_t n) {
  // Room is made first, so that push_back() cannot throw and leak the new block.
  blocks_.reserve(blocks_.size() + 1);
  Block b{nullptr, n, Kind::heap};
  if (n >= kHugeFrom && (b.bytes = map_huge_pages(n)) != nullptr) {
    b.kind = Kind::pages;
  } else {
    b.bytes = static_cast<char*>(std::malloc(std::max<std::size_t>(n, 1)));
    if (!b.bytes) throw std::bad_alloc();
  }
  blocks_.push_back(b);
  total_ += n;
  next_ = end_ = nullptr;
  return b.bytes;
}

void RecordArena::resume(char* from) {
  const Block& b = blocks_.back();
  next_ = from;
  end_ = b.bytes + b.size;
}

char* RecordArena::allocate(std::size_t n) {
  if (static_cast<std::size_t>(end_ - next_) < n) {
    // Blocks grow with the arena, up to large ones, so that a big file
    // costs few allocations and page faults.
    std::size_t size = std::max(n, std::clamp(total_ / 2, kDefaultBlock, kLargeBlock));
    // An empty arena gets 64 KiB, one of 20 MiB gets 4 MiB, and a larger n its own size.
    char* p = take_block(size);
    resume(p);
  }
  char* p = next_;
  next_ += n;
  return p;
}

void RecordArena::give_back(char* p) { next_ = p; }

void RecordArena::clear() {
  for (const Block& b : blocks_) release(b);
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
