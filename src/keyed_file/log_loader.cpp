#include "keyed_file/log_loader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "keyed_file/log_format.h"

namespace gm {
namespace {

using namespace log_format;

constexpr std::size_t kReadBlock = 1 << 20;

// Replays the log's entries into the index. Entries are gathered first; a
// log of puts in key order (a compacted file, numbers handed out in order)
// goes straight in, any other is sorted by key and log order, and each key's
// entries are then played in turn.
class Replayer {
 public:
  Replayer(std::size_t key_length, RecordIndex& index) : key_length_(key_length), index_(index) {}

  void add(const char* entry) {
    const std::string_view key(entry_payload(entry), key_length_);
    Op op{RecordIndex::prefix_of(key), entry, static_cast<std::uint32_t>(ops_.size())};
    if (in_order_ && (entry[6] != kPut || (!ops_.empty() && !less(ops_.back(), op))))
      in_order_ = false;
    ops_.push_back(op);
  }

  // False when an entry contradicts the ones before it.
  bool finish(std::uint64_t& live_bytes) {
    if (!in_order_) {
      std::sort(ops_.begin(), ops_.end(), [&](const Op& a, const Op& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        int c = key_length_ <= 8 ? 0 : key(a).compare(key(b));
        return c != 0 ? c < 0 : a.seq < b.seq;
      });
    }
    for (std::size_t i = 0; i < ops_.size();) {
      const char* current = nullptr;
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
        index_.append(current);
        live_bytes += kEntryHeaderSize + entry_length(current);
      }
      i = j;
    }
    ops_ = {};
    return true;
  }

 private:
  struct Op {
    std::uint64_t prefix;
    const char* entry;
    std::uint32_t seq;
  };
  std::string_view key(const Op& o) const { return {entry_payload(o.entry), key_length_}; }
  bool less(const Op& a, const Op& b) const {
    return a.prefix != b.prefix ? a.prefix < b.prefix : key(a) < key(b);
  }
  bool same_key(const Op& a, const Op& b) const {
    return a.prefix == b.prefix && (key_length_ <= 8 || key(a) == key(b));
  }

  std::size_t key_length_;
  RecordIndex& index_;
  std::vector<Op> ops_;
  bool in_order_ = true;
};

enum class Parse { whole, incomplete, bad };

// Whether the header could be that of an entry, and then its payload length.
bool plausible_header(const char* p, std::size_t key_length, std::uint16_t& len) {
  len = entry_length(p);
  const auto type = static_cast<unsigned char>(p[6]);
  if (p[7] != 0 || len == 0 || len > kMaxPayload) return false;
  if (type == kDelete) return len == key_length;
  return (type == kPut || type == kReplace) && len >= key_length;
}

Parse check_entry(const char* p, std::size_t avail, std::size_t key_length) {
  if (avail < kEntryHeaderSize) return Parse::incomplete;
  std::uint16_t len;
  if (!plausible_header(p, key_length, len)) return Parse::bad;
  if (avail < kEntryHeaderSize + len) return Parse::incomplete;
  if (get32(p) != crc32c_mask(crc32c(p + 4, 4 + len))) return Parse::bad;
  return Parse::whole;
}

// The log ends at an entry that does not check out. A write that died can
// have left bytes only within that entry's own extent (as far as the header
// tells it, or the header alone when that is garbled); from there on the file
// must hold nothing but zeros, or the entry was damaged in place.
std::uint64_t torn_extent_end(const char* p, std::size_t avail, std::uint64_t at,
                              std::size_t key_length) {
  if (avail < kEntryHeaderSize) return at + kEntryHeaderSize;
  std::uint16_t len;
  if (plausible_header(p, key_length, len)) return at + kEntryHeaderSize + len;
  return at + kEntryHeaderSize;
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

  std::uint64_t read_off = kFileHeaderSize;  // next file byte not yet read
  std::uint64_t tail = 0;                    // where the log ends, once known
  bool tail_found = false;
  std::uint64_t extent_end = 0;  // nothing but zeros from here on
  std::vector<char> carry;
  Replayer replay(key_length, index);
  while (!tail_found) {
    const std::uint64_t remaining = file_size - read_off;
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(remaining + carry.size(), kReadBlock));
    if (want == 0) {
      tail = extent_end = read_off;
      tail_found = true;
      break;
    }
    char* block = arena.take_block(want);
    if (!carry.empty()) std::memcpy(block, carry.data(), carry.size());
    const std::uint64_t base = read_off - carry.size();  // file offset of block[0]
    std::size_t filled = carry.size();
    carry.clear();
    if (files.pread(handle, block + filled, want - filled, read_off, got) != 0 ||
        got != want - filled) {
      r.status = status::io_error;
      return r;
    }
    read_off += got;
    filled += got;
    const bool last = read_off == file_size;
    std::size_t q = 0;
    while (q < filled) {
      Parse p = check_entry(block + q, filled - q, key_length);
      if (p == Parse::whole) {
        replay.add(block + q);
        q += kEntryHeaderSize + entry_length(block + q);
        continue;
      }
      if (p == Parse::incomplete && !last) {
        carry.assign(block + q, block + filled);
        break;
      }
      tail = base + q;
      tail_found = true;
      break;
    }
    if (q == filled && last) {
      tail = base + q;
      tail_found = true;
    }
    if (tail_found) {
      // What follows the log in this block: zeros, or a torn entry.
      extent_end = torn_extent_end(block + q, filled - q, tail, key_length);
      for (std::size_t i = q; i < filled; ++i) {
        if (block[i] == 0) continue;
        if (base + i >= extent_end) return r;
        r.torn_tail = true;
      }
      arena.resume(block + q);
    }
  }
  r.log_end = tail;
  if (!replay.finish(r.live_bytes)) return r;
  // The rest of the file must be zeros.
  std::vector<char> scratch(64 * 1024);
  while (read_off < file_size) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(file_size - read_off, scratch.size()));
    if (files.pread(handle, scratch.data(), want, read_off, got) != 0 || got != want) {
      r.status = status::io_error;
      return r;
    }
    const std::uint64_t start = read_off;
    read_off += want;
    for (std::size_t i = 0; i < want; ++i) {
      if (scratch[i] == 0) continue;
      if (start + i >= extent_end) return r;
      r.torn_tail = true;
    }
  }
  r.status = status::success;
  return r;
}

}  // namespace gm
