#include "keyed_file/record_index.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include "keyed_file/huge_pages.h"
#include "keyed_file/log_format.h"

namespace gm {

RecordIndex::RecordIndex(std::size_t key_length) : key_length_(key_length) {}

RecordIndex::~RecordIndex() { clear(); }

RecordIndex::RecordIndex(RecordIndex&& other) noexcept
    : key_length_(other.key_length_),
      chunks_(std::move(other.chunks_)),
      firsts_(std::move(other.firsts_)),
      size_(std::exchange(other.size_, 0)),
      version_(other.version_ + 1),
      table_(std::move(other.table_)),
      table_shift_(std::exchange(other.table_shift_, 64)),
      table_used_(std::exchange(other.table_used_, 0)),
      slab_(std::exchange(other.slab_, nullptr)),
      slab_chunks_(std::exchange(other.slab_chunks_, 0)),
      heap_chunks_(std::exchange(other.heap_chunks_, 0)) {
  other.chunks_.clear();
  other.firsts_.clear();
  other.table_.clear();
}

RecordIndex& RecordIndex::operator=(RecordIndex&& other) noexcept {
  if (this != &other) {
    clear();
    key_length_ = other.key_length_;
    chunks_ = std::move(other.chunks_);
    firsts_ = std::move(other.firsts_);
    size_ = std::exchange(other.size_, 0);
    version_ = std::max(version_, other.version_) + 1;
    table_ = std::move(other.table_);
    table_shift_ = std::exchange(other.table_shift_, 64);
    table_used_ = std::exchange(other.table_used_, 0);
    slab_ = std::exchange(other.slab_, nullptr);
    slab_chunks_ = std::exchange(other.slab_chunks_, 0);
    heap_chunks_ = std::exchange(other.heap_chunks_, 0);
    other.chunks_.clear();
    other.firsts_.clear();
    other.table_.clear();
  }
  return *this;
}

RecordIndex::Chunk* RecordIndex::new_chunk() {
  auto* c = new Chunk;
  ++heap_chunks_;
  return c;
}

void RecordIndex::free_chunk(Chunk* c) {
  const std::less<const Chunk*> below;
  if (slab_ && !below(c, slab_) && below(c, slab_ + slab_chunks_)) return;  // goes with the slab
  delete c;
  --heap_chunks_;
}

void RecordIndex::clear() {
  for (Chunk* c : chunks_) free_chunk(c);
  if (slab_) HugePageAllocator<Chunk>().deallocate(slab_, slab_chunks_);
  slab_ = nullptr;
  slab_chunks_ = 0;
  chunks_.clear();
  firsts_.clear();
  size_ = 0;
  ++version_;
  drop_table();
}

std::size_t RecordIndex::memory_bytes() const {
  return (heap_chunks_ + slab_chunks_) * sizeof(Chunk) + chunks_.capacity() * sizeof(Chunk*) +
         firsts_.capacity() * sizeof(std::uint64_t) + table_.capacity() * sizeof(std::uint64_t);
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

namespace {

// How many of the n numbers from p on are below v (they are in order);
// without branches to mispredict. Each step may hand `fetch` both places
// the next step can look at, so that they are on their way meanwhile.
template <typename Get, typename Fetch>
std::size_t count_below(std::size_t n, std::uint64_t v, Get at, Fetch fetch) {
  if (n == 0) return 0;
  std::size_t base = 0;
  while (n > 1) {
    const std::size_t half = n / 2;
    fetch(base + half / 2);
    fetch(base + half + half / 2);
    base += at(base + half - 1) < v ? half : 0;
    n -= half;
  }
  return base + (at(base) < v ? 1 : 0);
}

}  // namespace

RecordIndex::Cursor RecordIndex::search(std::string_view key, bool strictly_greater) const {
  if (chunks_.empty()) return {0, 0};
  const std::uint64_t p = prefix_of(key);
  // A slot "goes before" the wanted position when it is < key (or <= key).
  // Prefixes decide, except among slots whose prefix is p itself.
  auto before = [&](const Slot& s) {
    int c = compare(s, p, key);
    return strictly_greater ? c <= 0 : c < 0;
  };
  // The last chunk whose first slot goes before; the answer is in it or at
  // the start of the next one.
  const std::size_t n = chunks_.size();
  // The first keys are too many to stay in the cache while records stream
  // past: each step fetches ahead.
  const std::uint64_t* firsts = firsts_.data();
  std::size_t lo = count_below(
      n, p, [&](std::size_t i) { return firsts[i]; }, [&](std::size_t i) { __builtin_prefetch(firsts + i); });
  while (lo < n && firsts_[lo] == p && before(chunks_[lo]->slots[0])) ++lo;
  if (lo == 0) return {0, 0};
  std::size_t ci = lo - 1;
  const Chunk* c = chunks_[ci];
  // Fetch the chunk's slots all at once: the search below would otherwise
  // wait on its cache lines one after another.
  for (std::size_t off = 0; off < sizeof(Chunk); off += 64)
    __builtin_prefetch(reinterpret_cast<const char*>(c) + off);
  // Slot 0 is known to go before.
  std::size_t a = 1 + count_below(
                          c->count - 1, p, [&](std::size_t i) { return c->slots[1 + i].prefix; },
                          [](std::size_t) {});
  while (a < c->count && c->slots[a].prefix == p && before(c->slots[a])) ++a;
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
  if (!holds(c, key)) return false;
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
  free_chunk(chunks_[at]);
  chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(at));
  firsts_.erase(firsts_.begin() + static_cast<std::ptrdiff_t>(at));
}

void RecordIndex::insert(Cursor at, const char* entry) {
  Slot s = make_slot(entry);
  ++version_;
  ++size_;
  if (!table_.empty()) table_insert(s);
  if (chunks_.empty()) {
    Chunk* c = new_chunk();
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
    Chunk* n = new_chunk();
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
  const std::size_t m = (n + kCapacity - 1) / kCapacity;
  chunks_.reserve(m);
  firsts_.reserve(m);
  // One block for all of them: a large file's index then costs a few page
  // faults rather than one per small page.
  if (m) slab_ = HugePageAllocator<Chunk>().allocate(m);
  slab_chunks_ = m;
  for (std::size_t i = 0; i < n; i += kCapacity) {
    Chunk* c = new (slab_ + i / kCapacity) Chunk;
    c->count = static_cast<std::uint32_t>(std::min<std::size_t>(kCapacity, n - i));
    std::memcpy(c->slots, slots + i, c->count * sizeof(Slot));
    chunks_.push_back(c);
    firsts_.push_back(c->slots[0].prefix);
  }
  size_ = n;
  drop_table();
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
  if (!table_.empty()) table_erase(c->slots[at.slot]);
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

namespace gm {

// A slot of the hash table: the entry's address in the low 48 bits, 16 bits
// of the key's hash above it; 0 is a free slot, 1 one whose record went.
namespace {
constexpr std::uint64_t kFree = 0, kGone = 1;
constexpr std::uint64_t kAddressBits = 0xffffffffffffull;
const char* address_in(std::uint64_t v) { return reinterpret_cast<const char*>(v & kAddressBits); }
}  // namespace

std::uint64_t RecordIndex::hash_of(std::uint64_t prefix, std::string_view key) const {
  std::uint64_t h = prefix;
  // Longer keys fold in their further bytes, eight at a time.
  for (std::size_t at = 8; at < key_length_; at += 8) h = (h ^ prefix_of(key.substr(at))) * 0xff51afd7ed558ccdull;
  return h * 0x9E3779B97F4A7C15ull;
}

bool RecordIndex::table_holds(std::uint64_t v, std::uint64_t hash, std::string_view key) const {
  return v > kGone && v >> 48 == ((hash >> 16) & 0xffff) && key_of(address_in(v)) == key;
}

std::size_t RecordIndex::slot_of_entry(const char* entry) const {
  const std::size_t mask = table_.size() - 1;
  const std::string_view key = key_of(entry);
  const auto address = reinterpret_cast<std::uint64_t>(entry);
  for (std::size_t i = hash_of(prefix_of(key), key) >> table_shift_;; i = (i + 1) & mask)
    if ((table_[i] & kAddressBits) == address) return i;
}

void RecordIndex::place(const char* entry, std::uint64_t hash) const {
  const auto address = reinterpret_cast<std::uint64_t>(entry);
  const std::size_t mask = table_.size() - 1;
  std::size_t i = hash >> table_shift_;
  while (table_[i] > kGone) i = (i + 1) & mask;
  if (table_[i] == kFree) ++table_used_;
  table_[i] = ((hash >> 16) & 0xffff) << 48 | address;
}

void RecordIndex::table_insert(const Slot& s) {
  if (table_.empty()) return;
  if ((reinterpret_cast<std::uint64_t>(s.entry) & ~kAddressBits) != 0) {
    drop_table();
    return;
  }
  // At most seven eighths of the slots in use (or gone), so probes stay short.
  // s is not in the chunks yet: a table built afresh takes it after them.
  if ((table_used_ + 1) * 8 > table_.size() * 7 && !build_table()) return;
  place(s.entry, hash_of(s.prefix, key_of(s.entry)));
}

void RecordIndex::table_erase(const Slot& s) {
  if (!table_.empty()) table_[slot_of_entry(s.entry)] = kGone;
}

void RecordIndex::table_set(const char* old_entry, const char* entry) {
  if (table_.empty()) return;
  if ((reinterpret_cast<std::uint64_t>(entry) & ~kAddressBits) != 0) {
    drop_table();
    return;
  }
  std::uint64_t& v = table_[slot_of_entry(old_entry)];
  v = (v & ~kAddressBits) | reinterpret_cast<std::uint64_t>(entry);
}

bool RecordIndex::build_table() const {
  unsigned bits = 4;
  while ((std::size_t{1} << bits) * 4 < (size_ + 1) * 5) ++bits;  // at most 4/5 full
  table_.assign(std::size_t{1} << bits, kFree);
  table_shift_ = 64 - bits;
  table_used_ = 0;
  for (const Chunk* c : chunks_)
    for (std::uint32_t i = 0; i < c->count; ++i) {
      const Slot& s = c->slots[i];
      // Addresses that do not fit in 48 bits: the ordered chunks serve alone.
      if ((reinterpret_cast<std::uint64_t>(s.entry) & ~kAddressBits) != 0) {
        drop_table();
        table_refused_ = true;
        return false;
      }
      place(s.entry, hash_of(s.prefix, key_of(s.entry)));
    }
  return true;
}

void RecordIndex::drop_table() const {
  table_.clear();
  table_.shrink_to_fit();
  table_shift_ = 64;
  table_used_ = 0;
}

const char* RecordIndex::find_entry(std::string_view key) const {
  if (size_ == 0) return nullptr;
  if (table_refused_ || (table_.empty() && !build_table())) {
    Cursor at;
    return find(key, at) ? entry(at) : nullptr;
  }
  const std::uint64_t hash = hash_of(prefix_of(key), key);
  const std::size_t mask = table_.size() - 1;
  for (std::size_t i = hash >> table_shift_;; i = (i + 1) & mask) {
    const std::uint64_t v = table_[i];
    if (v == kFree) return nullptr;
    if (table_holds(v, hash, key)) return address_in(v);
  }
}

}  // namespace gm
