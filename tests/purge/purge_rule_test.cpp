/*
 * Checks three things through tables of cases: which memlet dates a purge deletes, the bound that
 * is built from the purge date, and which typed purge dates are accepted. For each rule case a
 * memlet is made that is blank but for its number and date parts, the bound is derived from the
 * case's own purge date, and both go to purge_deletes. Dates are written MMDDYY, and ^^ in a
 * memlet date is a wildcard for that part.
 */
#include "purge/purge_rule.h"

#include <gtest/gtest.h>

#include <string>
#include "support/test_names.h"

namespace gm {
namespace {

struct RuleCase {
  std::string purge_date;  // MMDDYY
  std::string memlet_date;  // MMDDYY, ^^ allowed
  bool deleted;
};

// GoogleTest finds PrintTo through the namespace of its argument, so it has to stand in the same
// namespace as RuleCase.
void PrintTo(const RuleCase& c, std::ostream* os) {
  *os << "purge_date=" << ::testing::PrintToString(c.purge_date)
      << ", " << "memlet_date=" << ::testing::PrintToString(c.memlet_date)
      << ", " << "deleted=" << ::testing::PrintToString(c.deleted);
}

// The blank fill comes first, so that weekday, week and time hold no leftover bytes. The text is
// then cut in pairs: "12^^86" gives month 12, day ^^ and year 86.
MemletRecord memlet_dated(const std::string& mmddyy) {
  MemletRecord m;
  m.fill(' ');
  m.memlet_number.assign("000001");
  m.date_month.assign(mmddyy.substr(0, 2));
  m.date_day.assign(mmddyy.substr(2, 2));
  m.date_year.assign(mmddyy.substr(4, 2));
  return m;
}

class PurgeRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(PurgeRuleTest, DeletesOnlyDatesThatCanNoLongerApply) {
  const RuleCase& c = GetParam();
  const Field<6> date{c.purge_date};
  EXPECT_EQ(purge_deletes(memlet_dated(c.memlet_date), date, build_purge_bound(date)), c.deleted)
      << "purge date " << c.purge_date << ", memlet " << c.memlet_date;
}

// Fixed dates can be checked by hand with the year put first, against the bound 870616. 023187
// becomes 870231, which is below it, and is deleted; 063187 becomes 870631, which is not, and is
// kept. Neither day exists, and the rule does not mind.
INSTANTIATE_TEST_SUITE_P(
    JuneFifteenth87, PurgeRuleTest,
    ::testing::Values(
        // Deleted: every part lies wholly on or before 06/15/87.
        RuleCase{"061587", "123186", true}, RuleCase{"061587", "12^^86", true},
        RuleCase{"061587", "061587", true}, RuleCase{"061587", "05^^87", true},
        RuleCase{"061587", "031087", true}, RuleCase{"061587", "^^^^86", true},
        RuleCase{"061587", "^^2086", true}, RuleCase{"061587", "061487", true},
        RuleCase{"061587", "060187", true}, RuleCase{"061587", "023187", true},
        // Kept: some day after the purge date still matches.
        RuleCase{"061587", "061687", false}, RuleCase{"061587", "06^^87", false},
        RuleCase{"061587", "070187", false}, RuleCase{"061587", "^^0187", false},
        RuleCase{"061587", "^^^^87", false}, RuleCase{"061587", "010188", false},
        RuleCase{"061587", "^^1587", false}, RuleCase{"061587", "063187", false},
        // A wildcard year is never purged.
        RuleCase{"061587", "0615^^", false}, RuleCase{"061587", "1231^^", false},
        RuleCase{"061587", "^^15^^", false}, RuleCase{"061587", "^^^^^^", false},
        RuleCase{"061587", "01^^^^", false}),
    [](const auto& info) {
      // Parameter names may not contain carets, so the memlet date goes through name_part, while
      // the purge date is all digits and can be used as it is.
      return "Purge" + info.param.purge_date + "Memlet" + test::name_part(info.param.memlet_date);
    });

// A wildcard day in the purge month is kept even when the purge date is the last day of that
// month: 01^^87 stays at 013187, and 12^^98 at 123198. A wildcard falls only once its whole month
// or year is earlier, as 12^^86 does at 013187.
INSTANTIATE_TEST_SUITE_P(
    DayThirtyOne, PurgeRuleTest,
    ::testing::Values(RuleCase{"013187", "013187", true}, RuleCase{"013187", "010187", true},
                      RuleCase{"013187", "01^^87", false}, RuleCase{"013187", "020187", false},
                      RuleCase{"013187", "12^^86", true}, RuleCase{"013187", "^^^^87", false},
                      RuleCase{"123198", "12^^98", false}, RuleCase{"123198", "123198", true},
                      RuleCase{"123198", "^^^^97", true}, RuleCase{"123198", "010199", false}),
    [](const auto& info) {
      return "Purge" + info.param.purge_date + "Memlet" + test::name_part(info.param.memlet_date);
    });

TEST(PurgeRule, DayFieldAndTimeAreNotLookedAt) {
  const Field<6> date{"061587"};
  MemletRecord m = memlet_dated("031087");
  m.weekday.assign("MON");
  m.week_of_month.assign("1");
  m.time_hour.assign("09");
  m.time_separator.assign(":");
  m.time_minute.assign("30");
  EXPECT_TRUE(purge_deletes(m, date, build_purge_bound(date)));
  // The other way round: a weekday does not make a memlet with an all-wildcard date deletable.
  m = memlet_dated("^^^^^^");
  m.weekday.assign("FRI");
  m.week_of_month.assign("^");
  EXPECT_FALSE(purge_deletes(m, date, build_purge_bound(date)));
}

// The day is raised without a carry into the month, so 013187 gives 870132. That is no date, but
// as text it sorts after every day of January and before 870201, which is all an exclusive upper
// bound needs.
TEST(PurgeBound, IsYearMonthAndDayPlusOne) {
  EXPECT_EQ(build_purge_bound(Field<6>{"061587"}).str(), "870616");
  EXPECT_EQ(build_purge_bound(Field<6>{"010987"}).str(), "870110");
  EXPECT_EQ(build_purge_bound(Field<6>{"013187"}).str(), "870132");
  EXPECT_EQ(build_purge_bound(Field<6>{"122998"}).str(), "981230");
}

struct DateCase {
  std::string date;
  bool valid;
};

void PrintTo(const DateCase& c, std::ostream* os) {
  *os << "date=" << ::testing::PrintToString(c.date)
      << ", " << "valid=" << ::testing::PrintToString(c.valid);
}

class PurgeDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(PurgeDateTest, AcceptsOnlyMonthDayAndYearInRange) {
  EXPECT_EQ(purge_date_valid(Field<6>{GetParam().date}), GetParam().valid) << GetParam().date;
}

// The years 85 and 99 are refused while 86 and 98 pass. The colon cases matter because ':' is the
// character right after '9': "0:" sorts between "01" and "12", so a month checked only as text
// would let it through.
INSTANTIATE_TEST_SUITE_P(
    Limits, PurgeDateTest,
    ::testing::Values(DateCase{"061587", true}, DateCase{"010186", true}, DateCase{"123198", true},
                      DateCase{"023187", true},  // the day is not tested against the month
                      DateCase{"061585", false}, DateCase{"061599", false}, DateCase{"061500", false},
                      DateCase{"001587", false}, DateCase{"131587", false}, DateCase{"060087", false},
                      DateCase{"063287", false},
                      // Not digits: refused although the text limits would pass them.
                      DateCase{"0:1587", false}, DateCase{"061 87", false}, DateCase{"06158:", false},
                      DateCase{"^^1587", false}, DateCase{"      ", false}),
    [](const auto& info) { return test::name_part(info.param.date); });

}  // namespace
}  // namespace gm
