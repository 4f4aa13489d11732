/*
 * Checks the calendar tables of both centuries against std::chrono, which serves as the
 * independent reckoning. A table is built once by build_calendar and then only read through
 * lookup_calendar, which takes a year offset (1 for the table's first year), a month and a day.
 * One group of tests walks the real days and compares weekday and week of month; another counts
 * the filled slots, so that a date that does not exist cannot hide among them. The rest try known
 * dates, leap years and arguments outside the table.
 */
#include "records/calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace gm::test {
namespace {

namespace chr = std::chrono;

class CalendarTest : public ::testing::Test {
 protected:
  // A new fixture object is made for each test, so the table is always freshly built.
  void SetUp() override { build_calendar(table); }
  CalendarTable table;
};

// Monday 1 .. Sunday 7, as the calendar numbers weekdays.
char iso_weekday(chr::weekday w) { return static_cast<char>('0' + w.iso_encoding()); }

// Looks up every day from 1 January of the first year to 31 December of the
// last (year offset 1 for the first) and compares it with the real
// calendar; counts the days into `days`.
template <class Table>
void expect_real_calendar(const Table& table, int first_year, int last_year, int& days) {
  // The count goes back through a reference because the ASSERT macros need a function that returns
  // void. A failed assertion leaves it short, so the caller's check of the total fails as well.
  days = 0;
  for (chr::sys_days d = chr::year{first_year} / 1 / 1; d <= chr::sys_days{chr::year{last_year} / 12 / 31};
       d += chr::days{1}) {
    const chr::year_month_day ymd{d};
    const chr::year_month_weekday ymw{d};
    // For a table starting in 1986, 1986 gives 1 and 1999 gives 14.
    const int offset = static_cast<int>(ymd.year()) - first_year + 1;
    const CalendarDay got = lookup_calendar(table, offset, static_cast<int>(unsigned(ymd.month())),
                                            static_cast<int>(unsigned(ymd.day())));
    ASSERT_FALSE(got.empty()) << static_cast<int>(ymd.year()) << "-" << unsigned(ymd.month()) << "-"
                              << unsigned(ymd.day());
    // The week of month is the occurrence of the weekday in its month.
    ASSERT_EQ(got.weekday_number, iso_weekday(ymw.weekday())) << static_cast<int>(ymd.year()) << " " << days;
    // index() counts sevens from the first of the month, whatever weekday that is: the 30th is (30
    // - 1) / 7 + 1 = 5.
    ASSERT_EQ(got.week_of_month, static_cast<char>('0' + ymw.index())) << static_cast<int>(ymd.year()) << " " << days;
    ++days;
  }
}

TEST_F(CalendarTest, EveryDayFrom1986To1999AgreesWithTheRealCalendar) {
  int days = 0;
  expect_real_calendar(table, 1986, 1999, days);
  // 14 years of 365 days are 5110, and 1988, 1992 and 1996 add one each.
  EXPECT_EQ(days, 5113);
}

TEST_F(CalendarTest, ExactlyTheExistingDatesAreFilled) {
  // 14 years of 12 months of 32 slots, two characters each: nothing more.
  EXPECT_EQ(table.day.size(), 14u * 12u * 32u);
  EXPECT_EQ(sizeof(CalendarTable), 10752u);
  int filled = 0;
  for (const CalendarDay& d : table.day) filled += d.empty() ? 0 : 1;
  // The same total as the walk over the real days; more would mean that a date that does not exist
  // was filled.
  EXPECT_EQ(filled, 5113);
  for (int offset = 1; offset <= 14; ++offset) {
    for (int month = 1; month <= 12; ++month) {
      const chr::year_month ym{chr::year{1985 + offset}, chr::month{static_cast<unsigned>(month)}};
      const int last = static_cast<int>(unsigned(chr::year_month_day_last{ym.year(), chr::month_day_last{ym.month()}}.day()));
      // Goes one beyond the possible days at both ends, so day 0 and day 32 have to come back
      // empty for every month.
      for (int day = 0; day <= 32; ++day) {
        const bool exists = day >= 1 && day <= last;
        EXPECT_EQ(!lookup_calendar(table, offset, month, day).empty(), exists)
            << offset << "/" << month << "/" << day;
      }
    }
  }
}

struct KnownDay {
  int offset, month, day;
  char weekday, week;
};

TEST_F(CalendarTest, KnownDates) {
  const KnownDay cases[] = {
      {1, 1, 1, '3', '1'},  {1, 1, 30, '4', '5'},  {1, 3, 1, '6', '1'},  {1, 9, 30, '2', '5'},
      {1, 12, 25, '4', '4'}, {1, 12, 31, '3', '5'}, {2, 1, 1, '4', '1'}, {3, 2, 29, '1', '5'},
      {14, 12, 31, '5', '5'},
  };
  for (const KnownDay& c : cases) {
    EXPECT_EQ(lookup_calendar(table, c.offset, c.month, c.day), (CalendarDay{c.weekday, c.week}))
        << c.offset << "/" << c.month << "/" << c.day;
  }
}

TEST_F(CalendarTest, DatesThatDoNotExistAreEmpty) {
  EXPECT_TRUE(lookup_calendar(table, 2, 2, 29).empty());   // 02/29/87
  EXPECT_TRUE(lookup_calendar(table, 3, 2, 30).empty());   // 02/30/88
  EXPECT_TRUE(lookup_calendar(table, 1, 4, 31).empty());   // 04/31/86
  for (int month = 1; month <= 12; ++month) {
    EXPECT_TRUE(lookup_calendar(table, 5, month, 0).empty());
    // With 32 slots to a month, for days 0 to 31, day 32 would land on slot 0 of the next month,
    // which has to stay empty too.
    EXPECT_TRUE(lookup_calendar(table, 5, month, 32).empty());
  }
}

TEST_F(CalendarTest, LookupsAtTheEdgesOfTheTableStayInside) {
  // Day 32 of December 1999 lies one past the table.
  EXPECT_TRUE(lookup_calendar(table, 14, 12, 32).empty());
  EXPECT_TRUE(lookup_calendar(table, 1, 1, 0).empty());
  EXPECT_TRUE(lookup_calendar(table, 15, 1, 1).empty());
  // Counting 384 slots to a year and 32 to a month, this comes to -384 + 352 + 31 = -1, just
  // before the table.
  EXPECT_TRUE(lookup_calendar(table, 0, 12, 31).empty());
  EXPECT_TRUE(lookup_calendar(table, 99, 99, 99).empty());
  EXPECT_TRUE(lookup_calendar(table, -1, 0, 0).empty());
}

TEST(CalendarLeapYears, EveryFourthYearFrom1988) {
  for (int offset = 1; offset <= 14; ++offset)
    EXPECT_EQ(is_leap_offset(offset), chr::year{1985 + offset}.is_leap()) << offset;
}

TEST(CalendarTwenty, EveryDayFrom2000To2099AgreesWithTheRealCalendar) {
  CalendarTable20 table;
  build_calendar(table);
  int days = 0;
  expect_real_calendar(table, 2000, 2099, days);
  // 100 years of 365 days are 36500, and the 25 leap years from 2000 to 2096 make up the rest.
  // 2000 is one of them, being divisible by 400.
  EXPECT_EQ(days, 36525);
  // Nothing else is filled: every other slot is a date that does not exist.
  int filled = 0;
  for (const CalendarDay& d : table.day) filled += d.empty() ? 0 : 1;
  EXPECT_EQ(filled, 36525);
  EXPECT_EQ(sizeof(CalendarTable20), 100u * 12u * 32u * 2u);
}

TEST(CalendarTwenty, KnownDatesLeapYearsAndTheEdgesOfTheTable) {
  CalendarTable20 table;
  build_calendar(table);
  EXPECT_EQ(lookup_calendar(table, 1, 1, 1), (CalendarDay{'6', '1'}));     // 01/01/00 Saturday
  // Offset 28 is 1999 + 28 = 2027, and the 15th is the third Friday because the 1st and the 8th
  // are Fridays as well.
  EXPECT_EQ(lookup_calendar(table, 28, 1, 15), (CalendarDay{'5', '3'}));   // 01/15/27 Friday
  EXPECT_EQ(lookup_calendar(table, 29, 2, 29), (CalendarDay{'2', '5'}));   // 02/29/28 Tuesday
  EXPECT_EQ(lookup_calendar(table, 100, 12, 31), (CalendarDay{'4', '5'})); // 12/31/99 Thursday
  EXPECT_TRUE(lookup_calendar(table, 28, 2, 29).empty());                  // 02/29/27
  EXPECT_TRUE(lookup_calendar(table, 100, 12, 32).empty());                // one past the table
  EXPECT_TRUE(lookup_calendar(table, 101, 1, 1).empty());
  EXPECT_TRUE(lookup_calendar(table, 0, 12, 31).empty());
  EXPECT_TRUE(lookup_calendar(table, -1, 0, 0).empty());
  // The offsets end at 2099, so the century year 2100, which is no leap year, is never asked for.
  for (int offset = 1; offset <= 100; ++offset)
    EXPECT_EQ(is_leap_offset(Century::c20, offset), chr::year{1999 + offset}.is_leap()) << offset;
  // Century 19 keeps its own leap years.
  for (int offset = 1; offset <= 14; ++offset)
    EXPECT_EQ(is_leap_offset(Century::c19, offset), is_leap_offset(offset)) << offset;
}

}  // namespace
}  // namespace gm::test
