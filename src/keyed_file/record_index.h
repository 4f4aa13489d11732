#pragma once
// The in-memory ordered index of a keyed file: every live record's log entry
// (held in the arena) in key order. A sorted sequence of fixed-size chunks,
// so an insert moves at most one chunk's slots and a lookup touches two short
// arrays. Each slot carries the key's first eight bytes as a number, so most
// comparisons never touch the record.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <string_view>
#include <vector>

#include "keyed_file/log_format.h"

namespace gm {

class RecordIndex {
 public:
  struct Cursor {
    std::size_t chunk = 0;
    std::size_t slot = 0;
  };
  // A record's place: its key's first eight bytes (prefix_of) and its entry.
  struct Slot {
    std::uint64_t prefix;
    const char* entry;
  };

  explicit RecordIndex(std::size_t key_length = 0);
  ~RecordIndex();
  RecordIndex(const RecordIndex&) = delete;
  RecordIndex& operator=(const RecordIndex&) = delete;
  RecordIndex(RecordIndex&& other) noexcept;
  RecordIndex& operator=(RecordIndex&& other) noexcept;

  std::size_t size() const { return size_; }
  // Changes whenever a record comes or goes, so a saved cursor can be checked.
  std::uint64_t version() const { return version_; }

  Cursor begin() const { return {}; }
  Cursor lower_bound(std::string_view key) const;  // first key >= key
  Cursor upper_bound(std::string_view key) const;  // first key > key
  // The cursor of the record with exactly this key, or false.
  bool find(std::string_view key, Cursor& at) const;
  // The entry of the record with exactly this key, or null, found through a
  // hash table (built at the first such lookup and kept up from then on)
  // rather than the ordered chunks.
  const char* find_entry(std::string_view key) const;
  // Whether the record at the cursor (if any) has exactly this key: for keys
  // of up to eight bytes without touching the record.
  bool holds(Cursor at, std::string_view key) const {
    return !at_end(at) && compare(chunks_[at.chunk]->slots[at.slot], prefix_of(key), key) == 0;
  }
  bool at_end(Cursor at) const { return at.chunk >= chunks_.size(); }
  // The log entry at the cursor (not at the end).
  const char* entry(Cursor at) const { return chunks_[at.chunk]->slots[at.slot].entry; }
  void advance(Cursor& at) const;
  // Starts fetching the records a few places after the cursor into the
  // cache: a walk in key order jumps about the arena. Always inlined: GCC
  // takes a separate copy for a function without effects and drops its
  // calls, prefetches and all.
  [[gnu::always_inline]] void prefetch_after(Cursor at) const {
    // Two steps: the first line of a record far ahead, so that its length is
    // at hand by the time it is nearer; then the rest of it, line by line.
    if (const char* e = entry_ahead(at, kFar)) __builtin_prefetch(e);
    if (const char* e = entry_ahead(at, kNear)) {
      // Without branches (record lengths vary too much to predict): places
      // past the record's end fall on its last byte.
      const std::size_t last = log_format::kEntryHeaderSize + log_format::entry_length(e) - 1;
      static_assert(6 * 64 + 64 >= log_format::kMaxEntry, "every line of the largest entry");
      for (std::size_t at_byte = 64; at_byte <= 6 * 64; at_byte += 64)
        __builtin_prefetch(e + std::min(at_byte, last));
      __builtin_prefetch(e + last);
    }
  }

  // Inserts an entry whose key is not in the index; `at` is its lower_bound.
  void insert(Cursor at, const char* entry);
  // Puts a new entry for the same key in place; cursors stay valid.
  void set(Cursor at, const char* entry) {
    table_set(chunks_[at.chunk]->slots[at.slot].entry, entry);
    chunks_[at.chunk]->slots[at.slot].entry = entry;
  }
  void erase(Cursor at);
  // Adds an entry whose key is greater than every key in the index.
  void append(const char* entry);
  // Replaces the contents with these slots, which are in key order.
  void assign_sorted(const Slot* slots, std::size_t n);
  // Whether `entry`'s key is greater than every key in the index.
  bool after_last(const char* entry) const;
  void clear();

  // A key's first eight bytes as a big-endian number, zero-padded: numbers
  // compare as the keys' first bytes do.
  // Big-endian, zero-padded: numeric order of prefixes agrees with byte order.
  static std::uint64_t prefix_of(std::string_view key) {
    std::uint64_t v = 0;
    std::memcpy(&v, key.data(), key.size() < 8 ? key.size() : 8);
    if constexpr (std::endian::native == std::endian::big) return v;
    return __builtin_bswap64(v);
  }

  // Bytes held by the index itself.
  std::size_t memory_bytes() const;

  template <typename F>
  void for_each(F&& f) {
    for (Chunk* c : chunks_)
      for (std::uint32_t i = 0; i < c->count; ++i) f(c->slots[i].entry);
  }
  // Points slot i (in key order) at new_entries[i]: used after compaction.
  template <typename F>
  void repoint(F&& next_entry) {
    for (Chunk* c : chunks_)
      for (std::uint32_t i = 0; i < c->count; ++i) c->slots[i].entry = next_entry();
    drop_table();
  }

 private:
  // Half a kilobyte of slots: a search waits on few cache lines and an
  // insert moves few slots (measured fastest for writes in random order).
  static constexpr std::uint32_t kCapacity = 32;
  struct Chunk {
    std::uint32_t count = 0;
    Slot slots[kCapacity];
  };

  static constexpr std::size_t kNear = 6, kFar = 14;
  // The entry `ahead` places after the cursor, within this chunk or the
  // next, or null.
  [[gnu::always_inline]] const char* entry_ahead(Cursor at, std::size_t ahead) const {
    if (at.chunk >= chunks_.size()) return nullptr;
    const Chunk* c = chunks_[at.chunk];
    std::size_t slot = at.slot + ahead;
    if (slot >= c->count) {
      if (at.chunk + 1 >= chunks_.size()) return nullptr;
      slot -= c->count;
      c = chunks_[at.chunk + 1];
      if (slot >= c->count) return nullptr;
    }
    return c->slots[slot].entry;
  }
  std::string_view key_of(const char* entry) const;
  // <0, 0, >0 as the slot's key compares with key.
  int compare(const Slot& s, std::uint64_t prefix, std::string_view key) const;
  Cursor search(std::string_view key, bool strictly_greater) const;
  Slot make_slot(const char* entry) const;
  void insert_chunk(std::size_t at, Chunk* c);
  Chunk* new_chunk();
  void free_chunk(Chunk* c);
  void erase_chunk(std::size_t at);

  // The hash table of exact keys: open addressing with linear probing.
  // Empty until the first find_entry(); dropped when the entries all move
  // (and built again when next needed).
  std::uint64_t hash_of(std::uint64_t prefix, std::string_view key) const;
  bool table_holds(std::uint64_t slot, std::uint64_t hash, std::string_view key) const;
  std::size_t slot_of_entry(const char* entry) const;
  void place(const char* entry, std::uint64_t hash) const;
  void table_insert(const Slot& s);
  void table_erase(const Slot& s);
  void table_set(const char* old_entry, const char* entry);
  bool build_table() const;
  void drop_table() const;

  std::size_t key_length_;
  std::vector<Chunk*> chunks_;
  std::vector<std::uint64_t> firsts_;  // prefix of each chunk's first slot
  std::size_t size_ = 0;
  std::uint64_t version_ = 0;
  mutable std::vector<std::uint64_t> table_;
  mutable unsigned table_shift_ = 64;
  mutable std::size_t table_used_ = 0;  // slots holding a record or marked gone
  mutable bool table_refused_ = false;  // an address did not fit: no table
  // The chunks made by assign_sorted lie in one block, given back only by
  // clear(); the others are allocated one by one.
  Chunk* slab_ = nullptr;
  std::size_t slab_chunks_ = 0;
  std::size_t heap_chunks_ = 0;
};

}  // namespace gm
