// The CRC that guards every log entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "keyed_file/crc32c.h"

namespace gm {
namespace {

// The CRC-32C of "123456789" is the published check value.
TEST(Crc32c, KnownCheckValueAndExtend) {
  EXPECT_EQ(crc32c("123456789", 9), 0xe3069283u);
  EXPECT_EQ(crc32c_extend(crc32c("1234", 4), "56789", 5), 0xe3069283u);
  EXPECT_EQ(crc32c("", 0), 0u);
}

// A bit at a time, straight from the polynomial.
std::uint32_t reference_crc(const char* p, std::size_t n) {
  std::uint32_t c = 0xffffffffu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= static_cast<unsigned char>(p[i]);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0x82f63b78u : c >> 1;
  }
  return ~c;
}

// One at a time, every length of tail, from every alignment.
TEST(Crc32c, OneAtATimeMatchesTheDefinition) {
  std::string bytes(1400, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
  for (std::size_t at = 0; at < 8; ++at)
    for (std::size_t n = 0; n < 40; ++n)
      EXPECT_EQ(crc32c(bytes.data() + at, n), reference_crc(bytes.data() + at, n)) << at << " " << n;
}

// Pieces back to back, as many as a log's block holds or as few as one, of
// every length from the shortest to longer than a register is moved over
// by multiplication, and windows that hold one piece.
TEST(Crc32c, PiecesBackToBackEachGiveTheirOwn) {
  std::mt19937 rng(5);
  std::string bytes(3 << 20, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  struct Case {
    std::size_t count, shortest, longest;
  } cases[] = {{1, 8, 8}, {1, 12, 12}, {5, 14, 437}, {6, 14, 437}, {7, 8, 16}, {4000, 14, 437},
               {300, 8, 2000}, {40, 30000, 70000}, {2000, 1020, 1032}, {1000, 8, 9}};
  for (const Case& c : cases) {
    std::vector<std::uint32_t> cuts{static_cast<std::uint32_t>(rng() % 64)};
    for (std::size_t i = 0; i < c.count; ++i)
      cuts.push_back(cuts.back() + static_cast<std::uint32_t>(c.shortest + rng() % (c.longest - c.shortest + 1)));
    ASSERT_LE(cuts.back(), bytes.size());
    std::vector<std::uint32_t> out(c.count);
    crc32c_pieces(bytes.data(), cuts.data(), c.count, out.data());
    for (std::size_t i = 0; i < c.count; ++i)
      ASSERT_EQ(out[i], reference_crc(bytes.data() + cuts[i] + 4, cuts[i + 1] - cuts[i] - 4))
          << c.count << " pieces of " << c.shortest << "-" << c.longest << ": piece " << i;
  }
}

}  // namespace
}  // namespace gm
