#pragma once
#include <cstddef>
#include <cstdint>

namespace gm {

// CRC-32C (Castagnoli). extend() continues a CRC over more bytes:
// crc32c(ab) == crc32c_extend(crc32c(a), b).
std::uint32_t crc32c_extend(std::uint32_t crc, const void* data, std::size_t n);
inline std::uint32_t crc32c(const void* data, std::size_t n) { return crc32c_extend(0, data, n); }

// The CRCs of n pieces lying one after another, each without its first four
// bytes (where a log entry keeps its own CRC): out[i] is the CRC-32C of the
// bytes from base + cuts[i] + 4 up to base + cuts[i + 1]. The cuts rise by at
// least 8 from one to the next, and lie below 4 GiB. Many short pieces go at
// several times the speed of one crc32c() each.
void crc32c_pieces(const char* base, const std::uint32_t* cuts, std::size_t n, std::uint32_t* out);

// The CRC stored in a log entry is masked, so that a CRC computed over bytes
// that themselves hold CRCs does not come out trivially.
inline std::uint32_t crc32c_mask(std::uint32_t crc) {
  return ((crc >> 15) | (crc << 17)) + 0xa282ead8u;
}

}  // namespace gm
