#include "keyed_file/log_loader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "keyed_file/log_format.h"
#include "keyed_file/log_replay.h"

namespace gm {
namespace {

using namespace log_format;
using Slot = RecordIndex::Slot;

// The log is read in blocks of at most this size, the first one smaller, so
// that a file that is not what it claims costs little memory before it is
// refused. The blocks become the arena: entries are used where they lie.
constexpr std::size_t kFirstBlock = RecordArena::kHugeFrom;
constexpr std::size_t kBlock = 8 * 1024 * 1024;
// Blocks are filled this much at a time.
constexpr std::size_t kPiece = 128 * 1024;
// Entries whose CRCs are computed together.
constexpr std::size_t kBatch = 2048;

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
         avail >= kEntryHeaderSize + len && get32(p) == entry_crc(p);
}

// The unit of the log at p (an entry on its own, or a whole group) when it
// checks out: its length. Else 0, with `need` the bytes the unit would take
// when only its end is missing from the `avail` bytes at hand, or 0 when it
// cannot be one.
std::size_t unit_at(const char* p, std::size_t avail, std::size_t key_length, std::size_t& need) {
  need = 0;
  if (avail < kEntryHeaderSize) {
    need = kEntryHeaderSize;
    return 0;
  }
  std::uint16_t len;
  if (!plausible_header(p, key_length, len) || p[7] != 0) return 0;
  const std::size_t size = kEntryHeaderSize + len;
  if (avail < size) {
    need = size;
    return 0;
  }
  if (get32(p) != entry_crc(p)) return 0;
  if (p[6] != kGroup) return size;
  const std::uint32_t n = get32(p + kEntryHeaderSize);
  if (n == 0 || n > kMaxGroupBytes) return 0;
  if (avail < kGroupHeaderSize + n) {
    need = kGroupHeaderSize + n;
    return 0;
  }
  const char* m = p + kGroupHeaderSize;
  if (get32(p + kEntryHeaderSize + 4) != crc32c_mask(crc32c(m, n))) return 0;
  for (std::size_t i = 0; i < n; i += kEntryHeaderSize + entry_length(m + i))
    if (!entry_checks_out(m + i, n - i, key_length) || m[i + 7] != kMember || m[i + 6] == kGroup)
      return 0;
  return kGroupHeaderSize + n;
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

// Whether the n bytes behind the log's end (at t) are what a write that died
// can leave there, with the zeros written ahead of the log: the last write,
// not acknowledged, may have left any of its pages and lost any others, so
// within its extent any bytes may stand. Its extent is known from its
// header when that survived: an entry's (at most the largest entry's, as
// its length may be torn too), or a group's when the group header checks
// out; else it could have been a group of the largest size. Inside a group's extent its
// members check out, but an entry on its own or a group header that checks
// out there was acknowledged: damage, as is one inside an entry's extent
// (its length was damaged in place). Behind the extent only zeros may lie.
bool is_torn_tail(const char* t, std::size_t n, std::size_t key_length) {
  std::uint16_t len = 0;
  std::size_t extent = kMaxWrite;
  bool single = false;
  if (n >= kEntryHeaderSize && plausible_header(t, key_length, len) && t[7] == 0) {
    if (t[6] != kGroup) {
      // Its length may itself be torn: the largest entry's extent.
      extent = kMaxEntry;
      single = true;
    } else if (n >= kGroupHeaderSize && get32(t) == entry_crc(t)) {
      // A whole group header that claims more than a group may hold was
      // never written so.
      if (get32(t + kEntryHeaderSize) > kMaxGroupBytes) return false;
      extent = kGroupHeaderSize + get32(t + kEntryHeaderSize);
    }
  }
  const std::size_t zone = std::min(n, extent);
  for (std::size_t i = 1; i < zone && n - i >= kEntryHeaderSize; ++i) {
    if (t[i + 4] == 0 && t[i + 5] == 0) continue;  // no entry's length
    if (entry_checks_out(t + i, n - i, key_length) && (single || t[i + 7] != kMember)) return false;
  }
  return first_nonzero(t + zone, n - zone) == n - zone;
}

// About how many entries a log of `body` bytes holds, judged by the lengths
// of the first entries of its first block.
std::size_t estimated_entries(const char* block, std::size_t n, std::uint64_t body) {
  std::size_t at = 0, count = 0;
  while (count < 4096 && at + kEntryHeaderSize <= n && entry_length(block + at) != 0 &&
         at + kEntryHeaderSize + entry_length(block + at) <= n) {
    count += block[at + 6] != kGroup;
    at += kEntryHeaderSize + entry_length(block + at);
  }
  if (at == 0) return 0;
  return static_cast<std::size_t>(static_cast<double>(count) / static_cast<double>(at) *
                                  static_cast<double>(body) * 1.05) + 16;
}

// A block's whole units and where in the file they start.
struct BlockUnits {
  const char* begin;
  const char* end;
  std::uint64_t file_offset;
};

std::size_t unit_length(const char* u) {
  return u[6] == kGroup ? kGroupHeaderSize + get32(u + kEntryHeaderSize) : kEntryHeaderSize + entry_length(u);
}

// Where the first unit starts whose entries contradict those before it (a
// put of a key present, a replace or delete of one absent), played in log
// order; `none` when none does. Only a refused file comes here.
std::uint64_t first_contradiction(const std::vector<BlockUnits>& blocks, std::size_t key_length,
                                  std::uint64_t none) {
  std::unordered_set<std::string_view> present;
  auto contradicts = [&](const char* e) {
    const std::string_view key(entry_payload(e), key_length);
    switch (static_cast<unsigned char>(e[6])) {
      case kPut: return !present.insert(key).second;
      case kReplace: return present.count(key) == 0;
      default: return present.erase(key) == 0;
    }
  };
  for (const BlockUnits& b : blocks)
    for (const char* u = b.begin; u < b.end; u += unit_length(u)) {
      bool bad = false;
      if (u[6] != kGroup)
        bad = contradicts(u);
      else
        for (std::size_t i = kGroupHeaderSize; i < unit_length(u) && !bad; i += kEntryHeaderSize + entry_length(u + i))
          bad = contradicts(u + i);
      if (bad) return b.file_offset + static_cast<std::uint64_t>(u - b.begin);
    }
  return none;
}

LoadResult load(FileLayer& files, int handle, std::uint64_t file_size, std::size_t key_length,
                RecordArena& arena, RecordIndex& index) {
  LoadResult r;
  r.status = status::file_damaged;
  char header[kFileHeaderSize];
  std::size_t got = 0;
  if (file_size < kFileHeaderSize || file_size > kMaxFileBytes) return r;
  if (files.pread(handle, header, kFileHeaderSize, 0, got) != 0) {
    r.status = status::io_error;
    return r;
  }
  if (got != kFileHeaderSize || !has_magic(header) || !known_level(get16(header + 8)) ||
      get32(header + 12) != crc32c_mask(crc32c(header, 12)) ||
      get16(header + 10) != key_length)
    return r;
  r.level = get16(header + 8);

  // Units are taken from the block while they lie wholly in what has been
  // read of it; the block is filled a piece at a time, so that each piece is
  // checked while it is still in the cache. A unit that runs past the
  // block's end is carried to the start of the next block.
  LogReplay replay(key_length);
  // RecordIndex::prefix_of, from eight bytes read at once: the key's first
  // bytes as the number's highest.
  const std::uint64_t key_bytes = key_length >= 8 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} >> (8 * key_length));
  auto key_prefix = [key_bytes](const char* key) {
    std::uint64_t v;
    std::memcpy(&v, key, 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v & key_bytes;
  };
  std::uint32_t cuts[kBatch + 1], crcs[kBatch];
  std::uint64_t read_to = kFileHeaderSize;  // file offset of the next byte to read
  char* block = nullptr;
  std::size_t block_cap = 0, block_len = 0, p = 0;
  std::vector<BlockUnits> blocks;  // those before the current one
  std::uint64_t blocks_at = kFileHeaderSize;  // the file offset of block[0]
  for (;;) {
    std::size_t n, need;
    for (;;) {
      // Entries on their own, as many as lie wholly in what has been read:
      // their slots, then their CRCs all together.
      // (No more entries than the bytes at hand can hold.)
      std::size_t most = std::min(kBatch, (block_len - p) / (kEntryHeaderSize + 8));
      Slot* slots = replay.room(most);
      std::size_t count = 0, at = p;
      for (; count < most; ++count) {
        std::uint16_t l;
        const char* e = block + at;
        // (Eight bytes of payload are at hand for the prefix.)
        if (block_len - at < kEntryHeaderSize + 8 || !plausible_header(e, key_length, l) || e[7] != 0 ||
            e[6] == kGroup || block_len - at < kEntryHeaderSize + l)
          break;
        // The next entries start within the largest entry's length: their
        // headers are on their way while this one is taken.
        __builtin_prefetch(e + 8 * 64);
        cuts[count] = static_cast<std::uint32_t>(at);
        slots[count] = replay.slot(e, key_prefix(entry_payload(e)), e[6], kEntryHeaderSize + l);
        at += kEntryHeaderSize + l;
      }
      cuts[count] = static_cast<std::uint32_t>(at);
      if (count > 0) {
        crc32c_pieces(block, cuts, count, crcs);
        std::size_t good = 0;
        while (good < count && get32(block + cuts[good]) == crc32c_mask(crcs[good])) ++good;
        replay.take(good);
        p = cuts[good];
        if (good == count) continue;
      }
      // A group, or an entry that does not check out or is not all there.
      if ((n = unit_at(block + p, block_len - p, key_length, need)) == 0) break;
      auto add = [&](const char* e) {
        std::size_t one = 1;
        *replay.room(one) =
            replay.slot(e, RecordIndex::prefix_of({entry_payload(e), key_length}), e[6], kEntryHeaderSize + entry_length(e));
        replay.take(1);
      };
      if (block[p + 6] != kGroup)
        add(block + p);
      else
        for (std::size_t i = kGroupHeaderSize; i < n; i += kEntryHeaderSize + entry_length(block + p + i))
          add(block + p + i);
      p += n;
    }
    const std::uint64_t unread = file_size - read_to;
    if (need == 0 || need > block_len - p + unread) break;  // the log ends at p
    if (p + need > block_cap) {
      const std::size_t carry = block_len - p;
      const std::size_t size = static_cast<std::size_t>(
          std::min<std::uint64_t>(carry + unread, std::max(need, block ? kBlock : kFirstBlock)));
      char* next = arena.take_block(size);
      if (block) blocks.push_back({block, block + p, blocks_at});
      blocks_at = read_to - carry;
      if (carry) std::memcpy(next, block + p, carry);
      block = next;
      block_cap = size;
      block_len = carry;
      p = 0;
    }
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(
        {block_cap - block_len, unread, std::max(kPiece, need - (block_len - p))}));
    if (files.pread(handle, block + block_len, piece, read_to, got) != 0 || got != piece) {
      r.status = status::io_error;
      return r;
    }
    if (read_to == kFileHeaderSize)
      replay.expect(estimated_entries(block + block_len, piece, file_size - kFileHeaderSize));
    read_to += piece;
    block_len += piece;
  }
  r.log_end = read_to - (block_len - p);
  if (block) blocks.push_back({block, block + p, blocks_at});
  // An entry that contradicts those before it is the first damage, else
  // whatever lies behind the log.
  auto refuse = [&] {
    r.damage_at = first_contradiction(blocks, key_length, r.log_end);
    return r;
  };

  // Behind the log's end: the bytes already at hand, and any not yet read.
  const std::uint64_t behind = file_size - r.log_end;
  if (behind > kMaxTail) return refuse();
  const char* t = block + p;
  std::vector<char> rest;
  if (read_to < file_size) {
    rest.resize(static_cast<std::size_t>(behind));
    if (block_len > p) std::memcpy(rest.data(), block + p, block_len - p);
    const std::size_t more = static_cast<std::size_t>(file_size - read_to);
    if (files.pread(handle, rest.data() + (block_len - p), more, read_to, got) != 0 || got != more) {
      r.status = status::io_error;
      return r;
    }
    t = rest.data();
  }
  if (behind > 0) {
    if (!is_torn_tail(t, static_cast<std::size_t>(behind), key_length)) return refuse();
    r.torn_tail = first_nonzero(t, static_cast<std::size_t>(behind)) < behind;
  }

  if (!replay.finish()) return refuse();
  index.assign_sorted(replay.live(), replay.live_count());
  r.live_bytes = replay.live_bytes();
  // New entries go behind the log in its last block.
  if (block) arena.resume(block + p);
  r.status = status::success;
  return r;
}

}  // namespace

LoadResult load_log(FileLayer& files, int handle, std::uint64_t file_size,
                    std::size_t key_length, RecordArena& arena, RecordIndex& index) {
  try {
    return load(files, handle, file_size, key_length, arena, index);
  } catch (const std::bad_alloc&) {
    // Not enough memory for this file: a failure to read it, never an abort.
    LoadResult r;
    r.status = status::io_error;
    return r;
  }
}

}  // namespace gm
