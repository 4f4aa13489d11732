/*
 * Checks the rule that decides whether a memlet falls on a day, given its day field (weekday and
 * week of month) and its date with "^^" for a free part. Days come from a prepared calendar, and
 * std::chrono dates run beside them so that expected_falls_on can work out the answer separately.
 * A table of named cases states the matching days by hand, and a random test compares the two
 * reckonings over many ranges. Both use the same helpers to build the memlet and to cut out the
 * days.
 */
#include "records/memlet_falls_on.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "support/calendar_days.h"
#include "support/chrono_reckoning.h"
#include "support/memlet_bytes.h"

namespace gm::test {
namespace {

namespace chr = std::chrono;

// The record is loaded from its file bytes, so the rule sees the fields as a stored memlet has
// them.
MemletRecord memlet(const std::string& day_field, const std::string& date) {
  MemletRecord m;
  m.load(memlet_bytes({"000001", "", day_field, date, "X"}));
  return m;
}

// The days of a range as the listing makes them from its calendar.
class FallsOnTest : public ::testing::Test {
 protected:
  // count days from start, 1986 to 1999.
  std::vector<ListingDay> days(chr::sys_days start, int count) const {
    // The distance from 1 January 1986 serves as the index: 4 January 1986 gives 3. Nothing is
    // checked here, so the whole range has to lie within the calendar, and its days have to follow
    // one another without gaps.
    const auto first = calendar.days.begin() + (start - chr::sys_days{chr::year{1986} / 1 / 1}).count();
    return {first, first + count};
  }

  const CalendarDays calendar;
};

struct Combination {
  const char* name;
  std::string day_field;
  std::string date;
  int start_year, start_month, start_day, count;
  std::vector<std::string> falls_on;  // YYMMDD of the days it falls on
};

// gtest finds this by its name and shows the case's name in failures instead of the bytes of the
// struct.
void PrintTo(const Combination& c, std::ostream* os) { *os << c.name; }

class CombinationTest : public FallsOnTest, public ::testing::WithParamInterface<Combination> {};

TEST_P(CombinationTest, FallsOnExactlyTheseDays) {
  const Combination& c = GetParam();
  const MemletRecord m = memlet(c.day_field, c.date);
  const chr::sys_days start = chr::year{c.start_year} / c.start_month / c.start_day;
  std::vector<std::string> got;
  int i = 0;
  for (const ListingDay& d : days(start, c.count)) {
    if (memlet_falls_on(m, d)) got.push_back(d.date_year.str() + d.date_month.str() + d.date_day.str());
    // i advances once per day and keeps the chrono date level with d; skipping this line for some
    // days would shift all later comparisons.
    EXPECT_EQ(memlet_falls_on(m, d), expected_falls_on(c.day_field, c.date, start + chr::days{i++}));
  }
  // The days are collected in calendar order, so the expected lists have to be in that order too.
  EXPECT_EQ(got, c.falls_on);
}

// A weekday and a date must both hold: 4 July 1986 was a Friday, so FRI^ with 070486 matches and
// WED^ with it gives no day. TUE2 from 1 July finds the 8th, as the 1st is already a Tuesday, and
// then 12 August. The names become test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Table, CombinationTest,
    ::testing::Values(
        Combination{"FixedDate", "    ", "070486", 1986, 6, 20, 30, {"860704"}},
        Combination{"EveryChristmas", "    ", "1225^^", 1986, 12, 20, 17, {"861225"}},
        Combination{"EveryFifteenth", "    ", "^^15^^", 1986, 12, 1, 60, {"861215", "870115"}},
        Combination{"EveryDayOfAYear", "    ", "^^^^87", 1986, 12, 30, 4, {"870101", "870102"}},
        Combination{"EveryDay", "    ", "^^^^^^", 1990, 2, 27, 3, {"900227", "900228", "900301"}},
        Combination{"EveryMonday", "MON^", "^^^^^^", 1986, 7, 1, 21, {"860707", "860714", "860721"}},
        Combination{"SecondTuesday", "TUE2", "^^^^^^", 1986, 7, 1, 60, {"860708", "860812"}},
        Combination{"FifthFriday", "FRI5", "^^^^^^", 1986, 1, 1, 60, {"860131"}},
        Combination{"FirstMondayOfSeptember", "MON1", "09^^^^", 1986, 8, 25, 30, {"860901"}},
        Combination{"FridayThe13th", "FRI^", "^^13^^", 1987, 1, 1, 60, {"870213"}},
        Combination{"FridayAndDate", "FRI^", "070486", 1986, 7, 1, 10, {"860704"}},
        Combination{"WrongWeekday", "WED^", "070486", 1986, 7, 1, 10, {}},
        Combination{"LeapDayOnlyInLeapYears", "    ", "0229^^", 1988, 2, 1, 60, {"880229"}},
        Combination{"LeapDayNotIn87", "    ", "0229^^", 1987, 2, 1, 60, {}},
        Combination{"ThirtyFirstOfFebruary", "    ", "0231^^", 1988, 1, 15, 60, {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(FallsOnTest, RandomMemletsAgreeWithTheRealCalendar) {
  // The fixed seed repeats the same numbers on every run, so a failure can be reproduced.
  std::mt19937 rng(19870615);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char weeks[] = {' ', '^', '1', '2', '3', '4', '5'};
  int matches = 0;
  for (int range = 0; range < 40; ++range) {
    // The latest start is day 4687 and the longest range 60 days, so the last index is 4746, well
    // inside the 14 years of the calendar.
    const chr::sys_days start = chr::sys_days{chr::year{1986} / 1 / 1} + chr::days{pick(4748 - 60)};
    const int count = 1 + pick(60);
    const auto built = days(start, count);
    ASSERT_EQ(built.size(), static_cast<std::size_t>(count));
    const chr::year_month_day first{start};
    for (int n = 0; n < 200; ++n) {
      std::string day_field = "    ";
      // Two memlets in three name a weekday. The index starts at 1 to pass over the blank, so the
      // week is '^' or 1 to 5.
      if (pick(3) != 0) day_field = std::string(weekday_names[pick(7)]) + weeks[1 + pick(6)];
      // Date parts near the range, so that some of them match.
      auto part = [&](int value, int spread, int low, int high) {
        if (pick(2) == 0) return std::string("^^");
        // Moves the value by at most the spread either way and then holds it within the limits:
        // day 5 with a spread of 10 gives -5 to 15, cut to 1 to 15. Dates that do not exist, such
        // as 31 February, can still arise and must match no day.
        int v = value + pick(2 * spread + 1) - spread;
        if (v < low) v = low;
        if (v > high) v = high;
        return two_digits(v % 100);
      };
      const std::string date = part(static_cast<int>(unsigned(first.month())), 1, 1, 12) +
                               part(static_cast<int>(unsigned(first.day())), 10, 1, 31) +
                               part(static_cast<int>(first.year()) % 100, 1, 86, 99);
      const MemletRecord m = memlet(day_field, date);
      for (int i = 0; i < count; ++i) {
        const bool want = expected_falls_on(day_field, date, start + chr::days{i});
        ASSERT_EQ(memlet_falls_on(m, built[static_cast<std::size_t>(i)]), want)
            << "day field '" << day_field << "' date " << date << " day " << i;
        matches += want ? 1 : 0;
      }
    }
  }
  // Without this, the test would also pass if nearly every comparison were between two refusals.
  EXPECT_GT(matches, 1000) << "the random memlets should often fall on a day";
}

}  // namespace
}  // namespace gm::test
