/*
 * Computes CRC-32C checksums over one buffer or three at once, choosing at run time between the
 * SSE4.2 instruction and a table-driven loop. The inner loops work on the raw register, which the
 * outer functions invert before and after. Both routes give the same value, so a checksum does not
 * depend on the processor.
 */
#include "keyed_file/crc32c.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace gm {
namespace {

constexpr std::uint32_t kPoly = 0x82f63b78u;  // reflected Castagnoli polynomial

// Slicing-by-8 tables: table[k][b] is the CRC of byte b followed by k zero bytes.
constexpr std::array<std::array<std::uint32_t, 256>, 8> make_tables() {
  std::array<std::array<std::uint32_t, 256>, 8> t{};
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t c = b;
    // The lowest bit leaves first. For b = 128 seven plain shifts leave 1, and the eighth gives
    // kPoly, so t[0][128] is 0x82f63b78.
    for (int i = 0; i < 8; ++i) c = (c & 1) ? (c >> 1) ^ kPoly : c >> 1;
    t[0][b] = c;
  }
  // Each table extends the one before it by a zero byte, so table 0 must be complete and k must
  // rise.
  for (std::size_t k = 1; k < 8; ++k)
    for (std::size_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xff];
  return t;
}

constexpr auto kTables = make_tables();

std::uint32_t software_crc(std::uint32_t c, const unsigned char* p, std::size_t n) {
  while (n >= 8) {
    // The register is four bytes wide, so it mixes into the first four bytes only. Assembling them
    // by shifts gives the same result on either byte order.
    std::uint32_t lo = c ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                            std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
    // p[0] still has seven bytes after it and takes table 7; p[7] has none and takes table 0.
    c = kTables[7][lo & 0xff] ^ kTables[6][(lo >> 8) & 0xff] ^ kTables[5][(lo >> 16) & 0xff] ^
        kTables[4][lo >> 24] ^ kTables[3][p[4]] ^ kTables[2][p[5]] ^ kTables[1][p[6]] ^
        kTables[0][p[7]];
    p += 8;
    n -= 8;
  }
  while (n--) c = (c >> 8) ^ kTables[0][(c ^ *p++) & 0xff];
  return c;
}

#if defined(__x86_64__)
// The SSE4.2 crc32 instruction computes the same CRC-32C, eight bytes a step.
__attribute__((target("sse4.2"))) std::uint32_t hardware_crc(std::uint32_t c,
                                                             const unsigned char* p,
                                                             std::size_t n) {
  std::uint64_t c64 = c;
  while (n >= 8) {
    std::uint64_t v;
    // memcpy allows p to have any alignment.
    std::memcpy(&v, p, 8);
    c64 = __builtin_ia32_crc32di(c64, v);
    p += 8;
    n -= 8;
  }
  // The instruction leaves the upper 32 bits zero, so the cast loses nothing.
  c = static_cast<std::uint32_t>(c64);
  while (n--) c = __builtin_ia32_crc32qi(c, *p++);
  return c;
}

// Three streams in step: each crc32 instruction waits for the one before it
// in its own stream only, so three streams keep the unit busy.
__attribute__((target("sse4.2"))) void hardware_crc_three(const unsigned char* p[3], std::size_t n[3],
                                                          std::uint32_t out[3]) {
  std::uint64_t c0 = 0xffffffffu, c1 = 0xffffffffu, c2 = 0xffffffffu;
  // The shared loop covers the shortest length rounded down to a multiple of 8: lengths 20, 35 and
  // 17 give 16, and the remaining 4, 19 and 1 bytes are finished stream by stream below.
  const std::size_t common = std::min({n[0], n[1], n[2]}) / 8 * 8;
  const unsigned char *p0 = p[0], *p1 = p[1], *p2 = p[2];
  for (std::size_t i = 0; i < common; i += 8) {
    std::uint64_t v0, v1, v2;
    std::memcpy(&v0, p0 + i, 8);
    std::memcpy(&v1, p1 + i, 8);
    std::memcpy(&v2, p2 + i, 8);
    c0 = __builtin_ia32_crc32di(c0, v0);
    c1 = __builtin_ia32_crc32di(c1, v1);
    c2 = __builtin_ia32_crc32di(c2, v2);
  }
  out[0] = ~hardware_crc(static_cast<std::uint32_t>(c0), p0 + common, n[0] - common);
  out[1] = ~hardware_crc(static_cast<std::uint32_t>(c1), p1 + common, n[1] - common);
  out[2] = ~hardware_crc(static_cast<std::uint32_t>(c2), p2 + common, n[2] - common);
}
#endif

}  // namespace

void crc32c_three(const void* a, std::size_t na, const void* b, std::size_t nb, const void* c,
                  std::size_t nc, std::uint32_t out[3]) {
#if defined(__x86_64__)
  // Only the functions marked with the target attribute contain the instruction, so this test must
  // come before calling them.
  if (__builtin_cpu_supports("sse4.2")) {
    const unsigned char* p[3] = {static_cast<const unsigned char*>(a), static_cast<const unsigned char*>(b),
                                 static_cast<const unsigned char*>(c)};
    std::size_t n[3] = {na, nb, nc};
    hardware_crc_three(p, n, out);
    return;
  }
#endif
  out[0] = crc32c(a, na);
  out[1] = crc32c(b, nb);
  out[2] = crc32c(c, nc);
}

std::uint32_t crc32c_extend(std::uint32_t crc, const void* data, std::size_t n) {
  auto* p = static_cast<const unsigned char*>(data);
  // Undoes the inversion of the earlier result: crc 0 starts from all ones, and n = 0 returns crc
  // unchanged.
  std::uint32_t c = ~crc;
#if defined(__x86_64__)
  if (__builtin_cpu_supports("sse4.2")) return ~hardware_crc(c, p, n);
#endif
  return ~software_crc(c, p, n);
}

}  // namespace gm
