#include "keyed_file/log_loader.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cstring>
#include <vector>

#include "keyed_file/log_format.h"

namespace gm {
namespace {

using namespace log_format;

// Logs at least this large are mapped rather than read into memory.
constexpr std::size_t kMapAtLeast = 1024 * 1024;

using Slot = RecordIndex::Slot;

// Sorts by prefix, keeping slots of equal prefix in the order they came:
// a byte at a time from the lowest, skipping bytes that all slots share.
void sort_by_prefix(std::vector<Slot>& v) {
  const std::size_t n = v.size();
  std::vector<std::array<std::size_t, 256>> counts(8);
  for (auto& c : counts) c.fill(0);
  for (const Slot& s : v)
    for (int b = 0; b < 8; ++b) ++counts[b][(s.prefix >> (8 * b)) & 0xff];
  std::vector<Slot> other(n);
  Slot* from = v.data();
  Slot* to = other.data();
  for (int b = 0; b < 8; ++b) {
    std::array<std::size_t, 256>& c = counts[b];
    if (c[(from[0].prefix >> (8 * b)) & 0xff] == n) continue;
    std::size_t sum = 0;
    for (std::size_t& x : c) sum += std::exchange(x, sum);
    for (std::size_t i = 0; i < n; ++i) to[c[(from[i].prefix >> (8 * b)) & 0xff]++] = from[i];
    std::swap(from, to);
  }
  if (from != v.data()) v.swap(other);
}

// Works out the live records from the log's entries. Entries are gathered
// first; a log of puts in key order (a compacted file, numbers handed out in
// order) is its own answer, any other is sorted by key, each key's entries
// staying in log order, and each key's entries are then played in turn.
class Replayer {
 public:
  explicit Replayer(std::size_t key_length) : key_length_(key_length) {}

  void add(const char* entry) {
    const std::string_view key(entry_payload(entry), key_length_);
    Slot op{RecordIndex::prefix_of(key), entry};
    if (in_order_ && (entry[6] != kPut || (!ops_.empty() && !less(ops_.back(), op))))
      in_order_ = false;
    ops_.push_back(op);
  }

  bool in_order() const { return in_order_; }

  // The live records in key order into `live`; false when an entry
  // contradicts the ones before it.
  bool finish(std::vector<Slot>& live, std::uint64_t& live_bytes) {
    if (in_order_) {
      for (const Slot& o : ops_) live_bytes += kEntryHeaderSize + entry_length(o.entry);
      live.swap(ops_);
      return true;
    }
    if (!ops_.empty()) sort_by_prefix(ops_);
    if (key_length_ > 8) {
      // Keys that share their first eight bytes go by the rest, stably.
      for (std::size_t i = 0, j; i < ops_.size(); i = j) {
        for (j = i + 1; j < ops_.size() && ops_[j].prefix == ops_[i].prefix;) ++j;
        if (j - i > 1)
          std::stable_sort(ops_.begin() + static_cast<std::ptrdiff_t>(i),
                           ops_.begin() + static_cast<std::ptrdiff_t>(j),
                           [&](const Slot& a, const Slot& b) { return key(a) < key(b); });
      }
    }
    // The live ones are gathered at the front as they are found.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < ops_.size();) {
      const char* current = nullptr;
      const std::uint64_t prefix = ops_[i].prefix;
      std::size_t j = i;
      for (; j < ops_.size() && same_key(ops_[i], ops_[j]); ++j) {
        const char* e = ops_[j].entry;
        const bool present = current != nullptr;
        switch (static_cast<unsigned char>(e[6])) {
          case kPut:
            if (present) return false;
            current = e;
            break;
          case kReplace:
            if (!present) return false;
            current = e;
            break;
          default:
            if (!present) return false;
            current = nullptr;
        }
      }
      if (current) {
        ops_[kept++] = {prefix, current};
        live_bytes += kEntryHeaderSize + entry_length(current);
      }
      i = j;
    }
    ops_.resize(kept);
    live.swap(ops_);
    return true;
  }

 private:
  std::string_view key(const Slot& o) const { return {entry_payload(o.entry), key_length_}; }
  bool less(const Slot& a, const Slot& b) const {
    return a.prefix != b.prefix ? a.prefix < b.prefix : key(a) < key(b);
  }
  bool same_key(const Slot& a, const Slot& b) const {
    return a.prefix == b.prefix && (key_length_ <= 8 || key(a) == key(b));
  }

  std::size_t key_length_;
  std::vector<Slot> ops_;
  bool in_order_ = true;
};

// Copies the live entries, in key order, into one fresh block, so that a
// walk in key order reads memory front to back. The entries are scattered:
// each is fetched well before it is copied.
void lay_out_in_key_order(std::vector<Slot>& live, std::uint64_t live_bytes,
                          RecordArena& arena, RecordIndex& index) {
  constexpr std::size_t kFar = 16, kNear = 8;
  char* out = arena.take_block(static_cast<std::size_t>(live_bytes));
  char* const start = out;
  const std::size_t n = live.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kFar < n) __builtin_prefetch(live[i + kFar].entry);
    if (i + kNear < n) {
      const char* e = live[i + kNear].entry;
      const std::size_t len = kEntryHeaderSize + entry_length(e);
      for (std::size_t off = 64; off < len; off += 64) __builtin_prefetch(e + off);
    }
    const std::size_t len = kEntryHeaderSize + entry_length(live[i].entry);
    std::memcpy(out, live[i].entry, len);
    live[i].entry = out;
    out += len;
  }
  arena.resume(start + live_bytes);
  index.assign_sorted(live);
}

// The offset of the first byte that is not zero, or n.
std::size_t first_nonzero(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w != 0) break;
  }
  while (i < n && p[i] == 0) ++i;
  return i;
}

// Whether the header could be that of an entry, and then its payload length.
bool plausible_header(const char* p, std::size_t key_length, std::uint16_t& len) {
  len = entry_length(p);
  const auto type = static_cast<unsigned char>(p[6]);
  if ((p[7] != 0 && p[7] != kMember) || len == 0 || len > kMaxPayload) return false;
  if (type == kGroup) return p[7] == 0 && len == kGroupPayload;
  if (type == kDelete) return len == key_length;
  return (type == kPut || type == kReplace) && len >= key_length;
}


bool entry_checks_out(const char* p, std::size_t avail, std::size_t key_length) {
  std::uint16_t len;
  return avail >= kEntryHeaderSize && plausible_header(p, key_length, len) &&
         avail >= kEntryHeaderSize + len && get32(p) == crc32c_mask(crc32c(p + 4, 4 + len));
}

// The length of the entry on its own, or the whole group, at p when it
// checks out; else 0. A group checks out when its header, its members' CRC
// and every member do, and the members fill it exactly.
std::size_t unit_checks_out(const char* p, std::size_t avail, std::size_t key_length) {
  if (!entry_checks_out(p, avail, key_length) || p[7] != 0) return 0;
  if (p[6] != kGroup) return kEntryHeaderSize + entry_length(p);
  const std::uint32_t n = get32(p + kEntryHeaderSize);
  if (n == 0 || n > kMaxGroupBytes || n > avail - kGroupHeaderSize) return 0;
  const char* m = p + kGroupHeaderSize;
  if (get32(p + kEntryHeaderSize + 4) != crc32c_mask(crc32c(m, n))) return 0;
  for (std::size_t i = 0; i < n; i += kEntryHeaderSize + entry_length(m + i))
    if (!entry_checks_out(m + i, n - i, key_length) || m[i + 7] != kMember || m[i + 6] == kGroup)
      return 0;
  return kGroupHeaderSize + n;
}

// The log ends at an entry that does not check out. A write that died can
// have left bytes only within that entry's own extent (as far as the header
// tells it, or the header alone when that is garbled); from there on the file
// must hold nothing but zeros, or the entry was damaged in place.
std::uint64_t torn_extent_end(const char* p, std::size_t avail, std::uint64_t at,
                              std::size_t key_length) {
  if (avail < kEntryHeaderSize) return at + kEntryHeaderSize;
  std::uint16_t len;
  if (!plausible_header(p, key_length, len)) return at + kEntryHeaderSize;
  if (p[6] == kGroup && avail >= kGroupHeaderSize && get32(p) == crc32c_mask(crc32c(p + 4, 4 + len)))
    return at + kGroupHeaderSize + std::min<std::uint64_t>(get32(p + kEntryHeaderSize), kMaxGroupBytes);
  return at + kEntryHeaderSize + len;
}

}  // namespace

LoadResult load_log(FileLayer& files, int handle, std::uint64_t file_size,
                    std::size_t key_length, RecordArena& arena, RecordIndex& index) {
  LoadResult r;
  r.status = status::file_damaged;
  char header[kFileHeaderSize];
  std::size_t got = 0;
  if (file_size < kFileHeaderSize) return r;
  if (files.pread(handle, header, kFileHeaderSize, 0, got) != 0) {
    r.status = status::io_error;
    return r;
  }
  if (got != kFileHeaderSize || !has_magic(header) || get16(header + 8) != kVersion ||
      get32(header + 12) != crc32c_mask(crc32c(header, 12)) ||
      get16(header + 10) != key_length)
    return r;

  // The whole log in memory at once: mapped when it is large and the file
  // (which the caller holds locked) is really that long, so no mapped byte
  // lies past its end; else read into one block.
  const std::size_t body = static_cast<std::size_t>(file_size - kFileHeaderSize);
  RecordArena source;
  const char* log = nullptr;
  bool mapped = false;
  FileInfo now;
  if (body >= kMapAtLeast && files.info(handle, now) == 0 && now.size >= file_size) {
    const char* data = nullptr;
    if (files.map(handle, file_size, data) == 0) {
      source.adopt_mapping(files, data, static_cast<std::size_t>(file_size));
      log = data + kFileHeaderSize;
      mapped = true;
    }
  }
  char* block = nullptr;
  if (!mapped) {
    block = source.take_block(body);
    if (files.pread(handle, block, body, kFileHeaderSize, got) != 0 || got != body) {
      r.status = status::io_error;
      return r;
    }
    log = block;
  }

  Replayer replay(key_length);
  std::size_t q = 0;
  for (std::size_t n; (n = unit_checks_out(log + q, body - q, key_length)) != 0; q += n) {
    if (log[q + 6] != kGroup) {
      replay.add(log + q);
      continue;
    }
    for (std::size_t i = kGroupHeaderSize; i < n; i += kEntryHeaderSize + entry_length(log + q + i))
      replay.add(log + q + i);
  }
  r.log_end = kFileHeaderSize + q;
  // What follows the log: zeros, or a torn entry and then zeros.
  const std::uint64_t extent_end = torn_extent_end(log + q, body - q, r.log_end, key_length);
  // A whole entry that checks out inside that extent means the header was
  // damaged in place (its length grew), not that a write died there: that
  // entry, and any behind it, were acknowledged.
  // Inside a torn group, its members check out; anything else that does
  // was acknowledged.
  const bool group = body - q >= kEntryHeaderSize && log[q + 6] == kGroup;
  for (std::size_t i = q + 1; i < body && kFileHeaderSize + i < extent_end; ++i)
    if (entry_checks_out(log + i, body - i, key_length) && !(group && log[i + 7] == kMember))
      return r;
  for (std::size_t i = q; (i += first_nonzero(log + i, body - i)) < body; ++i) {
    if (kFileHeaderSize + i >= extent_end) return r;
    r.torn_tail = true;
  }

  std::vector<Slot> live;
  if (!replay.finish(live, r.live_bytes)) return r;
  if (replay.in_order()) {
    // The entries stay where they are; new ones go behind the log when it
    // was read, or into new blocks.
    arena.swap(source);
    index.assign_sorted(live);
    if (!mapped) arena.resume(block + q);
  } else {
    lay_out_in_key_order(live, r.live_bytes, arena, index);
  }
  r.status = status::success;
  return r;
}

}  // namespace gm
