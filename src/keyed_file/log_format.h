#pragma once
// The on-disk layout of a keyed file (described in docs/keyed_file_format.md):
// a 16-byte file header, then log entries, then possibly zero bytes that were
// written ahead to hold later entries.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "keyed_file/crc32c.h"

namespace gm::log_format {

// The first byte is not ASCII and the CR LF catches a text-mode copy.
inline constexpr char kMagic[8] = {'\x8b', 'G', 'M', 'K', 'F', '\r', '\n', '\x1a'};
// The header's version is the file's format level. Level 1 is what every
// build reads. Level 2 has the same layout; builds that know only level 1
// refuse it ("93") and leave it alone, so a user of the file raises its
// level when its data means something such a build would misread.
inline constexpr std::uint16_t kVersion = 1;  // the first level
inline constexpr std::uint16_t kHighestLevel = 2;
constexpr bool known_level(std::uint16_t level) { return level >= kVersion && level <= kHighestLevel; }
inline constexpr std::size_t kFileHeaderSize = 16;
inline constexpr std::size_t kEntryHeaderSize = 8;
inline constexpr std::size_t kMaxPayload = 429;
inline constexpr std::size_t kMaxEntry = kEntryHeaderSize + kMaxPayload;

enum EntryType : std::uint8_t {
  kPut = 1,      // payload: a record whose key is not in the file
  kDelete = 2,   // payload: the key of a record in the file
  kReplace = 3,  // payload: a record whose key is in the file; the old one goes
  kGroup = 4,    // payload: the length and masked CRC of the member entries behind it
};

// Byte 7 of an entry: 0 for an entry on its own (and a group header), 1 for
// a member of a group, which counts only when its whole group checks out.
inline constexpr char kMember = 1;

// A group header's payload: the members' total length and their masked CRC.
inline constexpr std::size_t kGroupPayload = 8;
inline constexpr std::size_t kGroupHeaderSize = kEntryHeaderSize + kGroupPayload;
// The most member bytes one group may hold, so that a group's write, like an
// entry's, has a known largest extent (deleting 999,999 six-byte keys takes
// 14 MB).
inline constexpr std::size_t kMaxGroupBytes = 32 * 1024 * 1024;
// The longest single write of the log.
inline constexpr std::size_t kMaxWrite = kGroupHeaderSize + kMaxGroupBytes;

// The log never grows past this (an append that would is refused "24"):
// 999,999 records of the largest size take 437 MB, and compaction keeps the
// log within about twice its live records.
inline constexpr std::uint64_t kMaxLogBytes = std::uint64_t{1} << 30;
// The zeros written (or space reserved) ahead of the log: one step at most.
inline constexpr std::uint64_t kMaxGrowth = 8 * 1024 * 1024;
// What may lie behind the log's end: the write in flight, a step of zeros
// ahead of it, and a scratch file's entries still in its buffer (128 KiB)
// with the rounding to whole pages.
inline constexpr std::uint64_t kMaxTail = kMaxWrite + kMaxGrowth + 1024 * 1024;
// No keyed file is larger; a larger one is not ours, or damaged.
inline constexpr std::uint64_t kMaxFileBytes = kFileHeaderSize + kMaxLogBytes + kMaxTail;

inline void put16(char* p, std::uint16_t v) {
  p[0] = static_cast<char>(v & 0xff);
  p[1] = static_cast<char>(v >> 8);
}
inline void put32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}
inline std::uint16_t get16(const char* p) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) |
                                    static_cast<unsigned char>(p[1]) << 8);
}
inline std::uint32_t get32(const char* p) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(p[i]);
  return v;
}

// File header: magic, version (the format level), key length, masked CRC of
// the first 12 bytes.
inline void encode_file_header(char* out, std::size_t key_length, std::uint16_t level = kVersion) {
  std::memcpy(out, kMagic, 8);
  put16(out + 8, level);
  put16(out + 10, static_cast<std::uint16_t>(key_length));
  put32(out + 12, crc32c_mask(crc32c(out, 12)));
}

inline bool has_magic(const char* p) { return std::memcmp(p, kMagic, 8) == 0; }

// The masked CRC an entry's header holds: over bytes 4.. of the entry
// (length, type, flag, payload).
inline std::uint32_t entry_crc(const char* entry) {
  return crc32c_mask(crc32c(entry + 4, 4 + get16(entry + 4)));
}

// Entry header: the masked CRC, the payload length, the type and a flag
// byte (0 on its own, kMember in a group).
inline std::size_t encode_entry(char* out, EntryType type, const char* payload, std::size_t n,
                                char flag = 0) {
  put16(out + 4, static_cast<std::uint16_t>(n));
  out[6] = static_cast<char>(type);
  out[7] = flag;
  std::memcpy(out + kEntryHeaderSize, payload, n);
  put32(out, entry_crc(out));
  return kEntryHeaderSize + n;
}

// Marks an encoded entry as a group's member, or as standalone again.
inline void set_member(char* entry, bool member) {
  entry[7] = member ? kMember : 0;
  put32(entry, entry_crc(entry));
}

// A group header for the n member bytes at `members` (which follow it).
inline void encode_group_header(char* out, const char* members, std::size_t n) {
  char payload[kGroupPayload];
  put32(payload, static_cast<std::uint32_t>(n));
  put32(payload + 4, crc32c_mask(crc32c(members, n)));
  encode_entry(out, kGroup, payload, sizeof payload);
}

inline std::uint16_t entry_length(const char* entry) { return get16(entry + 4); }
inline const char* entry_payload(const char* entry) { return entry + kEntryHeaderSize; }

}  // namespace gm::log_format
