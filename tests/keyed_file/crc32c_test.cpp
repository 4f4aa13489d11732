// The CRC that guards every log entry, worked out one span or many at once.
#include <gtest/gtest.h>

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

// Spans of every length from 0 to past a few words, side by side in groups
// of every size, agree with one at a time.
TEST(Crc32c, ManySpansAtOnceAgreeWithOneAtATime) {
  std::mt19937 rng(7);
  std::vector<std::string> spans;
  for (std::size_t len = 0; len < 80; ++len) {
    std::string s;
    for (std::size_t i = 0; i < len; ++i) s += static_cast<char>(rng());
    spans.push_back(s);
  }
  for (std::size_t count = 0; count <= 9; ++count) {
    for (std::size_t first = 0; first + count <= spans.size(); first += 3) {
      std::vector<const char*> data;
      std::vector<std::size_t> n;
      for (std::size_t k = 0; k < count; ++k) {
        // Lengths that differ within a group, so each chain ends apart.
        const std::string& s = spans[(first + k * 17) % spans.size()];
        data.push_back(s.data());
        n.push_back(s.size());
      }
      std::vector<std::uint32_t> got(count + 1, 0xdeadbeefu);
      crc32c_each(data.data(), n.data(), got.data(), count);
      for (std::size_t k = 0; k < count; ++k) ASSERT_EQ(got[k], crc32c(data[k], n[k])) << k;
      EXPECT_EQ(got[count], 0xdeadbeefu);
    }
  }
}

}  // namespace
}  // namespace gm
