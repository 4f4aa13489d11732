#include "keyed_file/log_replay.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "keyed_file/huge_pages.h"
#include "keyed_file/log_format.h"

namespace gm {
namespace {

using namespace log_format;
using Slot = RecordIndex::Slot;

// Slots as a plain array of huge pages (a megabyte or more), uninitialised
// until written: no page is cleared twice.
struct SlotArray {
  explicit SlotArray(std::size_t n) : size(n), slots(n ? HugePageAllocator<Slot>().allocate(n) : nullptr) {}
  ~SlotArray() {
    if (slots) HugePageAllocator<Slot>().deallocate(slots, size);
  }
  SlotArray(const SlotArray&) = delete;
  SlotArray& operator=(const SlotArray&) = delete;
  std::size_t size;
  Slot* slots;
};

// Sorts n slots by the key_bits of their prefix from `from` into `to`,
// keeping slots of equal key bits in the order they came; `from` may be
// overwritten. A digit at a
// time from the lowest, digits of at most 11 bits (their counts stay in the
// cache) over only the bits in which the prefixes differ.
void sort_by_prefix(Slot* from, Slot* to, std::size_t n, std::uint64_t key_bits) {
  std::uint64_t differ = 0;
  for (std::size_t i = 0; i < n; ++i) differ |= (from[i].prefix ^ from[0].prefix) & key_bits;
  if (differ == 0) {
    std::memcpy(to, from, n * sizeof(Slot));
    return;
  }
  const int low = std::countr_zero(differ), bits = 64 - std::countl_zero(differ) - low;
  const int passes = (bits + 10) / 11, width = (bits + passes - 1) / passes;
  const std::size_t buckets = std::size_t{1} << width;
  const std::uint64_t mask = buckets - 1;
  std::vector<std::uint32_t> counts(static_cast<std::size_t>(passes) * buckets, 0);
  for (std::size_t i = 0; i < n; ++i)
    for (int p = 0; p < passes; ++p) ++counts[p * buckets + ((from[i].prefix >> (low + p * width)) & mask)];
  Slot* a = from;
  Slot* b = to;
  for (int p = 0; p < passes; ++p) {
    std::uint32_t* place = counts.data() + p * buckets;
    std::uint32_t sum = 0;
    for (std::size_t d = 0; d < buckets; ++d) sum += std::exchange(place[d], sum);
    const int shift = low + p * width;
    for (std::size_t i = 0; i < n; ++i) b[place[(a[i].prefix >> shift) & mask]++] = a[i];
    std::swap(a, b);
  }
  if (a != to) std::memcpy(to, a, n * sizeof(Slot));
}

std::size_t entry_size(const char* e) { return kEntryHeaderSize + entry_length(e); }

}  // namespace

LogReplay::LogReplay(std::size_t key_length)
    : key_length_(key_length),
      tag_bits_(key_length < 8 ? static_cast<unsigned>(8 * (8 - key_length)) : 0),
      key_bits_(~std::uint64_t{0} << tag_bits_) {}

LogReplay::~LogReplay() {
  if (slots_) HugePageAllocator<Slot>().deallocate(slots_, capacity_);
}

void LogReplay::grow(std::size_t at_least) {
  const std::size_t capacity = std::max({at_least, capacity_ + capacity_ / 4, std::size_t{1024}});
  Slot* slots = HugePageAllocator<Slot>().allocate(capacity);
  if (count_) std::memcpy(slots, slots_, count_ * sizeof(Slot));
  if (slots_) HugePageAllocator<Slot>().deallocate(slots_, capacity_);
  slots_ = slots;
  capacity_ = capacity;
}

void LogReplay::expect(std::size_t entries) {
  if (entries > capacity_) grow(entries);
}

LogReplay::Slot* LogReplay::room(std::size_t& n) {
  // The slots move only when they are full.
  if (count_ == capacity_) grow(count_ + n);
  n = std::min(n, capacity_ - count_);
  return slots_ + count_;
}

void LogReplay::take(std::size_t n) {
  for (const std::size_t end = count_ + n; count_ < end; ++count_) {
    const Slot& s = slots_[count_];
    const char type = type_of(s);
    if (type != kDelete) stored_bytes_ += size_of(s);
    if (in_run_) {
      in_run_ = type == kPut && (count_ == 0 || less(slots_[count_ - 1], s));
      run_ += in_run_;
    }
    tail_puts_only_ = tail_puts_only_ && (in_run_ || type == kPut);
  }
}

char LogReplay::type_of(const Slot& s) const {
  return tag_bits_ ? static_cast<char>(s.prefix & 3) : s.entry[6];
}

std::size_t LogReplay::size_of(const Slot& s) const {
  return tag_bits_ >= 16 ? static_cast<std::size_t>(s.prefix >> 2) & 0x1ff : entry_size(s.entry);
}

bool LogReplay::less(const Slot& a, const Slot& b) const {
  const std::uint64_t pa = a.prefix & key_bits_, pb = b.prefix & key_bits_;
  if (pa != pb) return pa < pb;
  return key_length_ > 8 && std::string_view(entry_payload(a.entry), key_length_) <
                                std::string_view(entry_payload(b.entry), key_length_);
}

bool LogReplay::same_key(const Slot& a, const Slot& b) const {
  return ((a.prefix ^ b.prefix) & key_bits_) == 0 &&
         (key_length_ <= 8 || std::memcmp(entry_payload(a.entry), entry_payload(b.entry), key_length_) == 0);
}

bool LogReplay::finish() {
  const std::size_t n = count_;
  if (run_ == n) {
    if (tag_bits_)
      for (std::size_t i = 0; i < n; ++i) slots_[i].prefix &= key_bits_;
    live_ = slots_;
    live_count_ = n;
    live_bytes_ = stored_bytes_;
    return true;
  }
  // The entries behind the run, sorted by key, each key's in log order.
  const std::size_t t = n - run_;
  SlotArray sorted(t);
  Slot* tail = sorted.slots;
  sort_by_prefix(slots_ + run_, tail, t, key_bits_);
  if (key_length_ > 8) {
    // Keys that share their first eight bytes go by the rest, stably.
    for (std::size_t i = 0, j; i < t; i = j) {
      for (j = i + 1; j < t && tail[j].prefix == tail[i].prefix;) ++j;
      if (j - i > 1) std::stable_sort(tail + i, tail + j, [&](const Slot& a, const Slot& b) { return less(a, b); });
    }
  }
  // Merged with the run from the highest key down, into the slots from
  // their end. Each key's entries are all read before its live record (if
  // it has one) is written, and each record written stands for at least one
  // entry read, so no write reaches a slot of the run not yet read.
  std::size_t i = run_, j = t, w = n;
  std::uint64_t bytes = stored_bytes_;
  while (i > 0 || j > 0) {
    const Slot key = i == 0 || (j > 0 && !less(tail[j - 1], slots_[i - 1])) ? tail[j - 1] : slots_[i - 1];
    std::size_t first = j;
    while (first > 0 && same_key(tail[first - 1], key)) --first;
    // The run's entry for a key comes first in the log.
    Slot current{0, nullptr};
    if (i > 0 && same_key(slots_[i - 1], key)) current = slots_[--i];
    for (std::size_t x = first; x < j; ++x) {
      // When the tail holds puts only, not even their types are looked at.
      const char type = tail_puts_only_ ? static_cast<char>(kPut) : type_of(tail[x]);
      if ((type == kPut) == (current.entry != nullptr)) return false;
      // The record it replaces or deletes is dead.
      if (current.entry) bytes -= size_of(current);
      current = type == kDelete ? Slot{0, nullptr} : tail[x];
    }
    j = first;
    if (current.entry) slots_[--w] = {key.prefix & key_bits_, current.entry};
  }
  live_ = slots_ + w;
  live_count_ = n - w;
  live_bytes_ = bytes;
  return true;
}

}  // namespace gm
