#include "records/field_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace gm::test {
namespace {

// The rules compare two-digit parts as numbers; every two characters must
// be judged as the entries judge typed text: in code order.
TEST(FieldRules, EveryTwoCharacterPartIsJudgedInCodeOrder) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string part{static_cast<char>(a), static_cast<char>(b)};
      const std::string_view p = part;
      const bool digits = p[0] >= '0' && p[0] <= '9' && p[1] >= '0' && p[1] <= '9';
      ASSERT_EQ(time_part_accepted(p, hour_below), p >= "00" && p < "25") << a << " " << b;
      ASSERT_EQ(time_part_accepted(p, minute_below), p >= "00" && p < "60") << a << " " << b;
      ASSERT_EQ(date_part_accepted(p, month_limits), p == "^^" || (digits && p > "00" && p < "13")) << a << " " << b;
      ASSERT_EQ(date_part_accepted(p, day_limits), p == "^^" || (digits && p > "00" && p < "32")) << a << " " << b;
      ASSERT_EQ(date_part_accepted(p, year_limits), p == "^^" || (digits && p > "85")) << a << " " << b;
      ASSERT_EQ(date_year_accepted(p, Century::c19), p == "^^" || (digits && p > "85")) << a << " " << b;
      ASSERT_EQ(date_year_accepted(p, Century::c20), p == "^^" || digits) << a << " " << b;
    }
  }
  // Parts of another length: the time compares as text, a date part is refused.
  EXPECT_TRUE(time_part_accepted("1", hour_below));
  EXPECT_FALSE(time_part_accepted("3", hour_below));
  EXPECT_FALSE(date_part_accepted("1", month_limits));
  EXPECT_FALSE(date_part_accepted("^^^", month_limits));
  EXPECT_FALSE(date_year_accepted("^", Century::c20));
}

}  // namespace
}  // namespace gm::test
