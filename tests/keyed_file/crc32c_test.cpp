// The CRC that guards every log entry.
#include <gtest/gtest.h>

#include "keyed_file/crc32c.h"

namespace gm {
namespace {

// The CRC-32C of "123456789" is the published check value.
TEST(Crc32c, KnownCheckValueAndExtend) {
  EXPECT_EQ(crc32c("123456789", 9), 0xe3069283u);
  EXPECT_EQ(crc32c_extend(crc32c("1234", 4), "56789", 5), 0xe3069283u);
  EXPECT_EQ(crc32c("", 0), 0u);
}

}  // namespace
}  // namespace gm
