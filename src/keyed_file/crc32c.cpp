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
    for (int i = 0; i < 8; ++i) c = (c & 1) ? (c >> 1) ^ kPoly : c >> 1;
    t[0][b] = c;
  }
  for (std::size_t k = 1; k < 8; ++k)
    for (std::size_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xff];
  return t;
}

constexpr auto kTables = make_tables();

std::uint32_t software_crc(std::uint32_t c, const unsigned char* p, std::size_t n) {
  while (n >= 8) {
    std::uint32_t lo = c ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                            std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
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
    std::memcpy(&v, p, 8);
    c64 = __builtin_ia32_crc32di(c64, v);
    p += 8;
    n -= 8;
  }
  c = static_cast<std::uint32_t>(c64);
  while (n--) c = __builtin_ia32_crc32qi(c, *p++);
  return c;
}

// N chains side by side for `words` eight-byte steps each.
template <int N>
__attribute__((target("sse4.2"), always_inline)) inline void crc_steps(
    std::uint64_t* c, const unsigned char** p, std::size_t words) {
  std::uint64_t cc[N];
  const unsigned char* pp[N];
  for (int k = 0; k < N; ++k) {
    cc[k] = c[k];
    pp[k] = p[k];
  }
  for (std::size_t w = 0; w < words; ++w) {
    for (int k = 0; k < N; ++k) {
      std::uint64_t v;
      std::memcpy(&v, pp[k] + 8 * w, 8);
      cc[k] = __builtin_ia32_crc32di(cc[k], v);
    }
  }
  for (int k = 0; k < N; ++k) {
    c[k] = cc[k];
    p[k] = pp[k] + 8 * words;
  }
}

// Four spans at once, shortest first: all four chains run together until
// the shortest ends, then the other three, and so on.
__attribute__((target("sse4.2"))) void hardware_crc4(const char* const* data,
                                                     const std::size_t* n, std::uint32_t* crc) {
  int order[4] = {0, 1, 2, 3};
  std::sort(order, order + 4, [&](int a, int b) { return n[a] < n[b]; });
  std::uint64_t c[4];
  const unsigned char* p[4];
  std::size_t words[4];
  for (int i = 0; i < 4; ++i) {
    c[i] = 0xffffffffu;
    p[i] = reinterpret_cast<const unsigned char*>(data[order[i]]);
    words[i] = n[order[i]] / 8;
  }
  crc_steps<4>(c, p, words[0]);
  crc_steps<3>(c + 1, p + 1, words[1] - words[0]);
  crc_steps<2>(c + 2, p + 2, words[2] - words[1]);
  crc_steps<1>(c + 3, p + 3, words[3] - words[2]);
  for (int i = 0; i < 4; ++i)
    crc[order[i]] = ~hardware_crc(static_cast<std::uint32_t>(c[i]), p[i], n[order[i]] % 8);
}
#endif

}  // namespace

void crc32c_each(const char* const* data, const std::size_t* n, std::uint32_t* crc,
                 std::size_t count) {
  std::size_t i = 0;
#if defined(__x86_64__)
  if (__builtin_cpu_supports("sse4.2"))
    for (; i + 4 <= count; i += 4) hardware_crc4(data + i, n + i, crc + i);
#endif
  for (; i < count; ++i) crc[i] = crc32c(data[i], n[i]);
}

std::uint32_t crc32c_extend(std::uint32_t crc, const void* data, std::size_t n) {
  auto* p = static_cast<const unsigned char*>(data);
  std::uint32_t c = ~crc;
#if defined(__x86_64__)
  if (__builtin_cpu_supports("sse4.2")) return ~hardware_crc(c, p, n);
#endif
  return ~software_crc(c, p, n);
}

}  // namespace gm
