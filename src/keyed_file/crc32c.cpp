#include "keyed_file/crc32c.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// Polynomials mod P in the reflected form of the CRC register: bit 31 is
// x^0, bit 0 is x^31. Times x, and over x (P has the term 1, so x has an
// inverse).
constexpr std::uint32_t times_x(std::uint32_t v) { return (v >> 1) ^ ((v & 1) ? kPoly : 0); }
constexpr std::uint32_t over_x(std::uint32_t v) {
  const std::uint32_t low = v >> 31;
  return ((v ^ (low ? kPoly : 0)) << 1) | low;
}

// The longest piece whose register crc32c_pieces moves by multiplication.
constexpr std::size_t kMaxShift = 1024;

// kShifts[m] is x^(8m - 33) mod P. A carry-less product with it, reduced by
// the crc32 instruction (which multiplies by x^32, and the product of two
// reflected values stands one place off), moves a register over m zero
// bytes: what it would hold after them.
constexpr std::array<std::uint32_t, kMaxShift + 1> make_shifts() {
  std::array<std::uint32_t, kMaxShift + 1> t{};
  std::uint32_t v = 0x80000000u;  // x^0
  for (int i = 0; i < 33; ++i) v = over_x(v);
  for (std::size_t m = 0; m <= kMaxShift; ++m) {
    t[m] = v;
    for (int i = 0; i < 8; ++i) v = times_x(v);
  }
  return t;
}

constexpr auto kShifts = make_shifts();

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
  // The last bytes in as few steps as their count allows.
  if (n & 4) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    c = __builtin_ia32_crc32si(c, v);
    p += 4;
  }
  if (n & 2) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    c = __builtin_ia32_crc32hi(c, v);
    p += 2;
  }
  if (n & 1) c = __builtin_ia32_crc32qi(c, *p);
  return c;
}

// The register moved over m zero bytes (m <= kMaxShift).
__attribute__((target("sse4.2,pclmul"), always_inline)) inline std::uint32_t shifted(std::uint32_t c,
                                                                                    std::size_t m) {
  const __m128i product = _mm_clmulepi64_si128(_mm_cvtsi32_si128(static_cast<int>(c)),
                                               _mm_cvtsi32_si128(static_cast<int>(kShifts[m])), 0);
  return static_cast<std::uint32_t>(
      __builtin_ia32_crc32di(0, static_cast<std::uint64_t>(_mm_cvtsi128_si64(product))));
}

std::uint64_t load64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Pieces are taken a window at a time. A window is cut into six lanes of
// equal length (the last one a few bytes longer), and each lane runs the
// crc32 instruction over its bytes eight at a time from a register of 0, in
// step with the others (each step waits only on its own lane's last one),
// keeping the register after every eight bytes. A piece's CRC then follows
// from the registers at its two ends: by linearity, the register at its end
// is the one at its start moved over its length, plus the one its bytes
// alone give from 0. The register at a place that is not a multiple of
// eight into its lane is the one kept before it, moved over the bytes in
// between, plus those bytes' own (leading zeros do not change a register of
// 0). A piece that runs into the next lane goes on from the register at the
// lane's end, moved over the part in the next lane.
constexpr std::size_t kLanes = 6;
constexpr std::size_t kWindow = 48 * 1024;
// A window this short (its lanes would be shorter than the longest log
// entry), or a piece that runs over a whole lane, is done piece by piece.
constexpr std::size_t kShortWindow = 8 * 1024;

// The register of lane `lane` at the place `at` bytes into the window
// (after the lane's start, and within it).
__attribute__((target("sse4.2,pclmul"), always_inline)) inline std::uint32_t register_in_lane(
    const unsigned char* start, const std::uint32_t* kept, std::size_t lane_bytes, std::size_t lane,
    std::size_t at) {
  const std::size_t d = at - lane * lane_bytes, r = d & 7;
  const std::uint64_t mask = r ? ~std::uint64_t{0} << (64 - 8 * r) : 0;
  return static_cast<std::uint32_t>(__builtin_ia32_crc32di(0, load64(start + at - 8) & mask)) ^
         shifted(kept[(d >> 3) * kLanes + lane], r);
}

__attribute__((target("sse4.2,pclmul"))) void hardware_pieces(const unsigned char* base,
                                                              const std::uint32_t* cuts, std::size_t n,
                                                              std::uint32_t* out) {
  static_assert(kLanes == 6, "the steps below run six lanes");
  // kept[t * kLanes + k]: lane k's register after its first t words.
  std::uint32_t kept[(kWindow / kLanes / 8 + 8) * kLanes];
  auto one_by_one = [&](std::size_t i) {
    out[i] = ~hardware_crc(0xffffffffu, base + cuts[i] + 4, cuts[i + 1] - cuts[i] - 4);
  };
  for (std::size_t i0 = 0, i1; i0 < n; i0 = i1) {
    for (i1 = i0 + 1; i1 < n && cuts[i1 + 1] - cuts[i0] <= kWindow;) ++i1;
    const std::size_t total = cuts[i1] - cuts[i0];
    if (total < kShortWindow || total > kWindow) {  // short, or one piece larger than a window
      for (std::size_t i = i0; i < i1; ++i) one_by_one(i);
      continue;
    }
    const unsigned char* start = base + cuts[i0];
    const std::size_t lane_bytes = total / kLanes / 8 * 8, words = lane_bytes / 8;
    const std::size_t last_words = (total - (kLanes - 1) * lane_bytes) / 8;
    std::fill_n(kept, kLanes, 0u);
    {
      const unsigned char* p0 = start;
      const unsigned char* p3 = start + 3 * lane_bytes;
      std::uint32_t* k = kept + kLanes;
      std::uint64_t c0 = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0, c5 = 0;
      for (std::size_t t = 0; t < words; ++t, p0 += 8, p3 += 8, k += kLanes) {
        c0 = __builtin_ia32_crc32di(c0, load64(p0));
        c1 = __builtin_ia32_crc32di(c1, load64(p0 + lane_bytes));
        c2 = __builtin_ia32_crc32di(c2, load64(p0 + 2 * lane_bytes));
        c3 = __builtin_ia32_crc32di(c3, load64(p3));
        c4 = __builtin_ia32_crc32di(c4, load64(p3 + lane_bytes));
        c5 = __builtin_ia32_crc32di(c5, load64(p3 + 2 * lane_bytes));
        k[0] = static_cast<std::uint32_t>(c0);
        k[1] = static_cast<std::uint32_t>(c1);
        k[2] = static_cast<std::uint32_t>(c2);
        k[3] = static_cast<std::uint32_t>(c3);
        k[4] = static_cast<std::uint32_t>(c4);
        k[5] = static_cast<std::uint32_t>(c5);
      }
      // The last lane's few words more.
      for (std::size_t t = words; t < last_words; ++t, p3 += 8, k += kLanes)
        k[5] = static_cast<std::uint32_t>(c5 = __builtin_ia32_crc32di(c5, load64(p3 + 2 * lane_bytes)));
    }
    std::size_t lane = 0;
    std::uint32_t at_start = 0;  // the lane's register at the piece's start
    for (std::size_t i = i0; i < i1; ++i) {
      const std::size_t from = cuts[i] - cuts[i0], to = cuts[i + 1] - cuts[i0], m = to - from - 4;
      const std::size_t lane_end = lane == kLanes - 1 ? total : (lane + 1) * lane_bytes;
      std::uint32_t at_end, next_start;
      if (to <= lane_end) {
        at_end = next_start = register_in_lane(start, kept, lane_bytes, lane, to);
      } else if (to - lane_end <= std::min(lane_bytes, kMaxShift) && lane + 1 < kLanes) {
        next_start = register_in_lane(start, kept, lane_bytes, lane + 1, to);
        at_end = shifted(kept[words * kLanes + lane], to - lane_end) ^ next_start;
      } else {
        // Longer than a lane: the rest of the window's pieces one by one.
        for (; i < i1; ++i) one_by_one(i);
        break;
      }
      std::uint32_t head;
      std::memcpy(&head, base + cuts[i], 4);
      const std::uint32_t after_head = __builtin_ia32_crc32si(at_start, head);
      if (m <= kMaxShift)
        out[i] = ~(at_end ^ shifted(after_head ^ 0xffffffffu, m));
      else
        one_by_one(i);
      if (to > lane_end) ++lane;
      at_start = next_start;
    }
  }
}
#endif

}  // namespace

void crc32c_pieces(const char* base, const std::uint32_t* cuts, std::size_t n, std::uint32_t* out) {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("pclmul")) {
    hardware_pieces(reinterpret_cast<const unsigned char*>(base), cuts, n, out);
    return;
  }
#endif
  for (std::size_t i = 0; i < n; ++i) out[i] = crc32c(base + cuts[i] + 4, cuts[i + 1] - cuts[i] - 4);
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
