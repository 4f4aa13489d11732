#pragma once
#include <cstddef>
#include <cstdint>

namespace gm {

// CRC-32C (Castagnoli). extend() continues a CRC over more bytes:
// crc32c(ab) == crc32c_extend(crc32c(a), b).
std::uint32_t crc32c_extend(std::uint32_t crc, const void* data, std::size_t n);
inline std::uint32_t crc32c(const void* data, std::size_t n) { return crc32c_extend(0, data, n); }

// The CRCs of three separate byte runs at once, computed side by side where
// the processor can overlap them: out[i] == crc32c(run i).
void crc32c_three(const void* a, std::size_t na, const void* b, std::size_t nb, const void* c,
                  std::size_t nc, std::uint32_t out[3]);

// The CRC stored in a log entry is masked, so that a CRC computed over bytes
// that themselves hold CRCs does not come out trivially.
inline std::uint32_t crc32c_mask(std::uint32_t crc) {
  return ((crc >> 15) | (crc << 17)) + 0xa282ead8u;
}

}  // namespace gm
