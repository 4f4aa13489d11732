#pragma once
// Finding the end of a run of printable ASCII many bytes at a time, so text
// that is mostly plain is copied in whole runs rather than looked at byte
// by byte.
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gm::tool {

// The first byte of [p, end) below 32 or 127 and above (and, when asked,
// a backslash), or end. Eight bytes are looked at at a time (sixteen
// where the processor has the instructions); each test is exact for every
// byte, with no carry from one byte into the next, so the first byte
// flagged is the first one that ends the run.
#if defined(__GNUC__) || defined(__clang__)
#define GM_TEXT_SCAN_INLINE __attribute__((always_inline)) inline
#else
#define GM_TEXT_SCAN_INLINE inline
#endif

// Called once per run, in loops over whole texts: kept inline, so a short
// run costs no call.
template <bool backslash_too>
GM_TEXT_SCAN_INLINE const char* next_special(const char* p, const char* const end) {
#if defined(__SSE2__)
  // Signed compares: 128 and above count as below 32.
  const __m128i space = _mm_set1_epi8(32), del = _mm_set1_epi8(127), backslash16 = _mm_set1_epi8('\\');
  while (end - p >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i special = _mm_or_si128(_mm_cmplt_epi8(x, space), _mm_cmpeq_epi8(x, del));
    if constexpr (backslash_too) special = _mm_or_si128(special, _mm_cmpeq_epi8(x, backslash16));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(special));
    if (mask != 0) return p + std::countr_zero(mask);
    p += 16;
  }
#endif
  constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u, lows = ~highs;
  while (end - p >= 8) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    const std::uint64_t low7 = x & lows;
    std::uint64_t special = (~(low7 + 0x60 * ones) & ~x & highs)  // below 32
                            | ((x | (low7 + ones)) & highs);      // 127 or above
    if constexpr (backslash_too) {
      const std::uint64_t y = x ^ (0x5C * ones);  // a backslash is 0
      special |= ~(((y & lows) + lows) | y | lows);
    }
    if (special != 0) {
      if constexpr (std::endian::native == std::endian::little) return p + std::countr_zero(special) / 8;
      return p + std::countl_zero(special) / 8;
    }
    p += 8;
  }
  for (; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 32 || c >= 127 || (backslash_too && c == '\\')) return p;
  }
  return p;
}

}  // namespace gm::tool
