// The expansion of a listing's date range into its days, on the listing's
// calendar.
#include "listing/listing_days.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/chrono_reckoning.h"
#include "support/test_run.h"
#include "ui/terminal.h"

namespace gm::test {
namespace {

namespace chr = std::chrono;

// The calendar is built once in the constructor, before any expansion uses it. The reference s is
// bound to the state inside run, so run has to stay declared ahead of it.
class ListingDaysTest : public ::testing::Test {
 protected:
  ListingDaysTest() : s(*run.state) { build_calendar(s.listing.calendar); }

  // The listing's days from start for count days (at most 60).
  std::vector<ListingDay> days(chr::sys_days start, int count) {
    const chr::sys_days last = start + chr::days{count - 1};
    Field<6> from = mmdd_offset(start);
    // Empties the slots first, so that days left from an earlier expansion cannot be counted as
    // part of this one.
    for (ListingDay& d : s.listing.listing_days) d.set_empty();
    build_listing_days(s, from, mmdd_offset(last));
    std::vector<ListingDay> out;
    for (const ListingDay& d : s.listing.listing_days)
      if (d.in_use()) out.push_back(d);
    return out;
  }

  // The expansion takes years as an offset from 1985, so a date in 1987 ends in 02. The days it
  // builds carry the real two-digit year again.
  static Field<6> mmdd_offset(chr::sys_days d) {
    return Field<6>(mmddyy(d, static_cast<int>(chr::year_month_day{d}.year()) - 1985));
  }

  TestRun run;
  RunState& s;
};

TEST_F(ListingDaysTest, AreTheRealDates) {
  // Sixty days from December 20, 1987 run to February 17, 1988, across a year end and two month
  // ends.
  const chr::sys_days start = chr::year{1987} / 12 / 20;
  const auto built = days(start, 60);
  ASSERT_EQ(built.size(), 60u);
  for (int i = 0; i < 60; ++i) {
    const chr::sys_days d = start + chr::days{i};
    const ListingDay& got = built[static_cast<std::size_t>(i)];
    EXPECT_EQ(got.date_month.str() + got.date_day.str() + got.date_year.str(),
              mmddyy(d, static_cast<int>(chr::year_month_day{d}.year()) % 100));
  }
}

// Range expansion.

struct RangeCase {
  const char* name;
  std::string start;  // MMDDYY, real year
  std::string end;
  std::vector<std::string> days;  // MMDDYY of each day built, in order
};

// GoogleTest finds this by argument lookup and prints a failing case by its name.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class RangeTest : public ::testing::TestWithParam<RangeCase> {};

// Turns "013086" into "013001". The year must be 85 or later, since a smaller one would give a
// negative offset and characters that are not digits.
Field<6> with_offset(const std::string& mmddyy) {
  Field<6> f(mmddyy);
  const int year = (f[4] - '0') * 10 + (f[5] - '0') - 85;
  f[4] = static_cast<char>('0' + year / 10);
  f[5] = static_cast<char>('0' + year % 10);
  return f;
}

std::vector<std::string> built_days(const RunState& s) {
  std::vector<std::string> out;
  for (const ListingDay& d : s.listing.listing_days) {
    // Stops at the first free slot, so a gap in the table would show as missing days. The
    // fixture's days() skips over gaps instead.
    if (!d.in_use()) break;
    out.push_back(d.date_month.str() + d.date_day.str() + d.date_year.str());
  }
  return out;
}

TEST_P(RangeTest, ExpandsIntoTheDaysOfTheRange) {
  const RangeCase& c = GetParam();
  TestRun run;
  RunState& s = *run.state;
  build_calendar(s.listing.calendar);
  Field<6> start = with_offset(c.start);
  build_listing_days(s, start, with_offset(c.end));
  EXPECT_EQ(built_days(s), c.days);
  // The count of key reads shows that the expansion did not stop to wait for an answer to a
  // message.
  EXPECT_EQ(run.console.key_reads(), 0) << "no message wait";
  for (const ListingDay& d : s.listing.listing_days) {
    if (d.in_use()) {
      EXPECT_EQ(d.has_entries, 'N');
    }
  }
}

// A start that does not exist moves forward, February 30 to March 1, while an end that does not
// exist falls back to February 28. A start after the end builds no days and brings no message.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeTest,
    ::testing::Values(
        RangeCase{"MonthEnd", "013086", "020286", {"013086", "013186", "020186", "020286"}},
        RangeCase{"YearEnd", "123186", "010187", {"123186", "010187"}},
        RangeCase{"StartDoesNotExist", "023086", "030286", {"030186", "030286"}},
        RangeCase{"EndDoesNotExist", "022686", "023086", {"022686", "022786", "022886"}},
        RangeCase{"LeapDay", "022888", "030188", {"022888", "022988", "030188"}},
        RangeCase{"OneDay", "070486", "070486", {"070486"}},
        RangeCase{"StartAfterEnd", "070586", "070486", {}},
        RangeCase{"LastYear", "123098", "123198", {"123098", "123198"}}),
    [](const auto& info) { return info.param.name; });

TEST(RangeLimit, SixtyDaysNeedNoMessage) {
  TestRun run;
  RunState& s = *run.state;
  build_calendar(s.listing.calendar);
  Field<6> start = with_offset("010186");
  // Exactly at the limit: the sixtieth day is still taken without a message.
  build_listing_days(s, start, with_offset("030186"));  // 31 + 28 + 1 days
  const auto days = built_days(s);
  ASSERT_EQ(days.size(), 60u);
  EXPECT_EQ(days.back(), "030186");
  EXPECT_EQ(run.console.key_reads(), 0);
}

TEST(RangeLimit, MoreThanSixtyDaysAreCutAfterTheMessage) {
  TestRun run;
  RunState& s = *run.state;
  build_calendar(s.listing.calendar);
  std::string shown;
  // The message has to be caught while the expansion waits for a key, because the banner is back
  // in its place by the time the call returns.
  run.console.before_read = [&](ScriptedConsole& c) { shown = c.screen().text(24, 15, 52); };
  // Queued beforehand to answer that wait, the one key read counted below.
  run.console.press(keys::enter);
  Field<6> start = with_offset("010186");
  build_listing_days(s, start, with_offset("123186"));
  const auto days = built_days(s);
  ASSERT_EQ(days.size(), 60u);
  EXPECT_EQ(days.front(), "010186");
  // The cut keeps the first sixty days, 31 of January, 28 of February and March 1, and drops the
  // rest of the year.
  EXPECT_EQ(days.back(), "030186");
  EXPECT_EQ(shown, std::string(range_too_long) + " ");
  EXPECT_EQ(run.console.key_reads(), 1);
  EXPECT_EQ(s.screen.message_text.view(), banner_text);
}

// Century 20: the same expansion over 2000 to 2099.

class RangeTwentyTest : public ::testing::TestWithParam<RangeCase> {};

// MMDDYY with the year offset of century 20, YY + 1.
Field<6> with_offset_20(const std::string& mmddyy) {
  Field<6> f(mmddyy);
  put_two_digits(f.data() + 4, gm::two_digits(f.data() + 4) + 1);
  return f;
}

TEST_P(RangeTwentyTest, ExpandsIntoTheDaysOfTheRange) {
  const RangeCase& c = GetParam();
  TestRun run;
  RunState& s = *run.state;
  // The century has to be set and its own calendar built before the expansion, which works on
  // calendar_20 here.
  s.memlet.century = Century::c20;
  build_calendar(s.listing.calendar_20);
  Field<6> start = with_offset_20(c.start);
  build_listing_days(s, start, with_offset_20(c.end));
  EXPECT_EQ(built_days(s), c.days);
  EXPECT_EQ(run.console.key_reads(), 0) << "no message wait";
}

// The year 2000 has a February 29, being divisible by 400, and 2027 has none. FirstYear crosses
// from 2000 into 2001, the lowest offsets in use.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeTwentyTest,
    ::testing::Values(
        RangeCase{"YearEnd", "123027", "010228", {"123027", "123127", "010128", "010228"}},
        RangeCase{"FirstYear", "123100", "010201", {"123100", "010101", "010201"}},
        RangeCase{"LeapDay", "022828", "030128", {"022828", "022928", "030128"}},
        RangeCase{"NoLeapDay", "022827", "030127", {"022827", "030127"}},
        RangeCase{"CenturyLeapDay", "022800", "030100", {"022800", "022900", "030100"}},
        RangeCase{"StartDoesNotExist", "023027", "030227", {"030127", "030227"}},
        RangeCase{"LastYear", "123098", "123198", {"123098", "123198"}}),
    [](const auto& info) { return info.param.name; });

TEST(RangeTwentyLimit, MoreThanSixtyDaysAreCutAfterTheMessage) {
  TestRun run;
  RunState& s = *run.state;
  s.memlet.century = Century::c20;
  build_calendar(s.listing.calendar_20);
  std::string shown;
  run.console.before_read = [&](ScriptedConsole& c) { shown = c.screen().text(24, 15, 52); };
  run.console.press(keys::enter);
  // November has 30 days and December 31, so the range is a single day too long and only December
  // 31 is dropped.
  Field<6> start = with_offset_20("110198");
  build_listing_days(s, start, with_offset_20("123198"));  // 61 days
  const auto days = built_days(s);
  ASSERT_EQ(days.size(), 60u);
  EXPECT_EQ(days.front(), "110198");
  EXPECT_EQ(days.back(), "123098");
  EXPECT_EQ(shown, std::string(range_too_long) + " ");
  // Together with the count of sixty above, this shows that the table has exactly sixty slots and
  // that the cut leaves none of them free.
  for (const ListingDay& d : s.listing.listing_days) EXPECT_TRUE(d.in_use());
}

}  // namespace
}  // namespace gm::test
