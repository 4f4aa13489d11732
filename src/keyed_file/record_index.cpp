#include "keyed_file/record_index.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "keyed_file/log_format.h"

namespace gm {

RecordIndex::RecordIndex(std::size_t key_length) : key_length_(key_length) {}

RecordIndex::~RecordIndex() { clear(); }

RecordIndex::RecordIndex(RecordIndex&& other) noexcept
    : key_length_(other.key_length_),
      chunks_(std::move(other.chunks_)),
      firsts_(std::move(other.firsts_)),
      size_(std::exchange(other.size_, 0)),
      version_(other.version_ + 1) {
  other.chunks_.clear();
  other.firsts_.clear();
}

RecordIndex& RecordIndex::operator=(RecordIndex&& other) noexcept {
  if (this != &other) {
    clear();
    key_length_ = other.key_length_;
    chunks_ = std::move(other.chunks_);
    firsts_ = std::move(other.firsts_);
    size_ = std::exchange(other.size_, 0);
    version_ = std::max(version_, other.version_) + 1;
    other.chunks_.clear();
    other.firsts_.clear();
  }
  return *this;
}

void RecordIndex::clear() {
  for (Chunk* c : chunks_) delete c;
  chunks_.clear();
  firsts_.clear();
  size_ = 0;
  ++version_;
}

std::size_t RecordIndex::memory_bytes() const {
  return chunks_.size() * sizeof(Chunk) + chunks_.capacity() * sizeof(Chunk*) +
         firsts_.capacity() * sizeof(std::uint64_t);
}

std::uint64_t RecordIndex::prefix_of(std::string_view key) {
  // Big-endian, zero-padded: numeric order of prefixes agrees with byte order.
  unsigned char b[8] = {};
  std::memcpy(b, key.data(), std::min<std::size_t>(key.size(), 8));
  std::uint64_t p = 0;
  for (unsigned char c : b) p = p << 8 | c;
  return p;
}

std::string_view RecordIndex::key_of(const char* entry) const {
  return {log_format::entry_payload(entry), key_length_};
}

RecordIndex::Slot RecordIndex::make_slot(const char* entry) const {
  return {prefix_of(key_of(entry)), entry};
}

int RecordIndex::compare(const Slot& s, std::uint64_t prefix, std::string_view key) const {
  if (s.prefix != prefix) return s.prefix < prefix ? -1 : 1;
  if (key_length_ <= 8 && key.size() == key_length_) return 0;
  int c = key_of(s.entry).compare(key);
  return c;
}

RecordIndex::Cursor RecordIndex::search(std::string_view key, bool strictly_greater) const {
  if (chunks_.empty()) return {0, 0};
  const std::uint64_t p = prefix_of(key);
  // A slot "goes before" the wanted position when it is < key (or <= key).
  auto before = [&](const Slot& s) {
    int c = compare(s, p, key);
    return strictly_greater ? c <= 0 : c < 0;
  };
  // The last chunk whose first slot goes before; the answer is in it or at
  // the start of the next one.
  std::size_t lo = 0, hi = chunks_.size();
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    const Slot& first = chunks_[mid]->slots[0];
    bool b = firsts_[mid] != p ? firsts_[mid] < p : before(first);
    if (b)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == 0) return {0, 0};
  std::size_t ci = lo - 1;
  const Chunk* c = chunks_[ci];
  std::size_t a = 1, b = c->count;  // slot 0 is known to go before
  while (a < b) {
    std::size_t mid = (a + b) / 2;
    if (before(c->slots[mid]))
      a = mid + 1;
    else
      b = mid;
  }
  if (a == c->count) return {ci + 1, 0};
  return {ci, a};
}

RecordIndex::Cursor RecordIndex::lower_bound(std::string_view key) const {
  return search(key, false);
}

RecordIndex::Cursor RecordIndex::upper_bound(std::string_view key) const {
  return search(key, true);
}

bool RecordIndex::find(std::string_view key, Cursor& at) const {
  Cursor c = lower_bound(key);
  if (at_end(c)) return false;
  if (compare(chunks_[c.chunk]->slots[c.slot], prefix_of(key), key) != 0) return false;
  at = c;
  return true;
}

void RecordIndex::advance(Cursor& at) const {
  if (++at.slot >= chunks_[at.chunk]->count) {
    ++at.chunk;
    at.slot = 0;
  }
}

void RecordIndex::insert_chunk(std::size_t at, Chunk* c) {
  chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(at), c);
  firsts_.insert(firsts_.begin() + static_cast<std::ptrdiff_t>(at), c->slots[0].prefix);
}

void RecordIndex::erase_chunk(std::size_t at) {
  delete chunks_[at];
  chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(at));
  firsts_.erase(firsts_.begin() + static_cast<std::ptrdiff_t>(at));
}

void RecordIndex::insert(Cursor at, const char* entry) {
  Slot s = make_slot(entry);
  ++version_;
  ++size_;
  if (chunks_.empty()) {
    auto* c = new Chunk;
    c->slots[0] = s;
    c->count = 1;
    insert_chunk(0, c);
    return;
  }
  std::size_t ci = at.chunk, si = at.slot;
  // The end of one chunk and the start of the next are the same place:
  // prefer the one with room.
  if (si == 0 && ci > 0 && (ci == chunks_.size() || chunks_[ci]->count == kCapacity) &&
      chunks_[ci - 1]->count < kCapacity) {
    --ci;
    si = chunks_[ci]->count;
  }
  if (ci == chunks_.size()) {
    --ci;
    si = chunks_[ci]->count;
  }
  Chunk* c = chunks_[ci];
  if (c->count == kCapacity) {
    auto* n = new Chunk;
    if (ci + 1 == chunks_.size() && si == kCapacity) {
      // Appending in key order: start a new chunk and leave this one full.
      n->slots[0] = s;
      n->count = 1;
      insert_chunk(ci + 1, n);
      return;
    }
    std::uint32_t half = kCapacity / 2;
    std::memcpy(n->slots, c->slots + half, (kCapacity - half) * sizeof(Slot));
    n->count = kCapacity - half;
    c->count = half;
    insert_chunk(ci + 1, n);
    if (si > half) {
      ci += 1;
      si -= half;
      c = n;
    }
  }
  std::memmove(c->slots + si + 1, c->slots + si, (c->count - si) * sizeof(Slot));
  c->slots[si] = s;
  ++c->count;
  if (si == 0) firsts_[ci] = s.prefix;
}

void RecordIndex::append(const char* entry) {
  Cursor end{chunks_.size(), 0};
  insert(end, entry);
}

void RecordIndex::assign_sorted(const Slot* slots, std::size_t n) {
  clear();
  chunks_.reserve((n + kCapacity - 1) / kCapacity);
  firsts_.reserve(chunks_.capacity());
  for (std::size_t i = 0; i < n; i += kCapacity) {
    auto* c = new Chunk;
    c->count = static_cast<std::uint32_t>(std::min<std::size_t>(kCapacity, n - i));
    std::memcpy(c->slots, slots + i, c->count * sizeof(Slot));
    chunks_.push_back(c);
    firsts_.push_back(c->slots[0].prefix);
  }
  size_ = n;
}

bool RecordIndex::after_last(const char* entry) const {
  if (chunks_.empty()) return true;
  const Chunk* c = chunks_.back();
  std::string_view k = key_of(entry);
  return compare(c->slots[c->count - 1], prefix_of(k), k) < 0;
}

void RecordIndex::erase(Cursor at) {
  ++version_;
  --size_;
  Chunk* c = chunks_[at.chunk];
  std::memmove(c->slots + at.slot, c->slots + at.slot + 1,
               (c->count - at.slot - 1) * sizeof(Slot));
  --c->count;
  if (c->count == 0) {
    erase_chunk(at.chunk);
    return;
  }
  if (at.slot == 0) firsts_[at.chunk] = c->slots[0].prefix;
  // Keep chunks from thinning out after many deletes.
  if (at.chunk + 1 < chunks_.size() && c->count + chunks_[at.chunk + 1]->count <= kCapacity / 2) {
    Chunk* n = chunks_[at.chunk + 1];
    std::memcpy(c->slots + c->count, n->slots, n->count * sizeof(Slot));
    c->count += n->count;
    erase_chunk(at.chunk + 1);
  }
}

}  // namespace gm
