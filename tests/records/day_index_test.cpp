#include "records/day_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "records/memlet_falls_on.h"
#include "support/calendar_days.h"
#include "support/memlet_bytes.h"

namespace gm::test {
namespace {

MemletRecord memlet(const std::string& day_field, const std::string& date) {
  MemletRecord m;
  m.load(memlet_bytes({"000001", "", day_field, date, "X"}));
  return m;
}

// A run of days as the listing and the agenda index it: each with the year
// a memlet of a file of the century writes for it, -1 outside the century.
struct IndexedDays {
  std::vector<ListingDay> days;
  std::vector<int> years;  // the full year of each day
  Century century;
  DayIndex index;

  void build() {
    index.clear();
    for (std::size_t i = 0; i < days.size(); ++i)
      index.add(days[i], year_in_century(century, years[i]) ? years[i] - century_base(century) : -1);
  }
  // The positions of the days the memlet falls on, by the rule itself.
  std::vector<DayIndex::Position> falls_on(const MemletRecord& m) const {
    std::vector<DayIndex::Position> out;
    for (std::size_t i = 0; i < days.size(); ++i)
      if (memlet_falls_on_year(m, days[i], years[i], century)) out.push_back(static_cast<DayIndex::Position>(i));
    return out;
  }
};

std::string two_digits_text(int value) {
  std::string out(2, '0');
  put_two_digits(out.data(), value % 100);
  return out;
}

// The full year of a day of CalendarDays of the century.
int year_of(const ListingDay& d, Century century) { return century_base(century) + two_digits(d.date_year.data()); }

void take_days(IndexedDays& run, const std::vector<ListingDay>& from, std::size_t first, std::size_t count,
               Century table_century) {
  for (std::size_t i = first; i < first + count; ++i) {
    run.days.push_back(from[i]);
    run.years.push_back(year_of(from[i], table_century));
  }
}

// The index may name days the memlet does not fall on, but never leaves out
// one it falls on, and names each in order.
void expect_every_day_among_candidates(const IndexedDays& run, const MemletRecord& m, const std::string& what) {
  const std::vector<DayIndex::Position>& got = run.index.candidates(m);
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end())) << what;
  EXPECT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end()) << what;
  for (const DayIndex::Position i : got) EXPECT_LT(i, run.days.size()) << what;
  for (const DayIndex::Position i : run.falls_on(m))
    EXPECT_TRUE(std::binary_search(got.begin(), got.end(), i)) << what << ": day " << i << " left out";
}

TEST(DayIndex, RandomMemletsFindEveryDayTheyFallOnInBothCenturies) {
  std::mt19937 rng(20270115);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::string weekdays[] = {"   ", "MON", "WED", "SUN", "XYZ"};
  const char weeks[] = {' ', '^', '1', '3', '5'};
  // Parts around the range, and forms no entry stores: 00, 13, 32, " 1".
  const std::string months[] = {"^^", "01", "02", "03", "12", "00", "13", " 1"};
  const std::string days_of_month[] = {"^^", "01", "15", "29", "31", "00", "32", "1 "};
  for (const Century century : {Century::c19, Century::c20}) {
    const CalendarDays calendar(century);
    int falling = 0;
    for (int range = 0; range < 20; ++range) {
      IndexedDays run{{}, {}, century, {}};
      // Ranges of up to 366 days, most across a new year, as the agenda asks.
      const std::size_t first = static_cast<std::size_t>(pick(static_cast<int>(calendar.days.size()) - 400));
      take_days(run, calendar.days, first, 1 + static_cast<std::size_t>(pick(366)), century);
      run.build();
      // The range's years, the one before it and forms no entry stores.
      const int year = two_digits(run.days[0].date_year.data());
      const std::string years[] = {"^^", two_digits_text(year), two_digits_text(year + 1), two_digits_text(year + 99),
                                   "5^"};
      for (int n = 0; n < 300; ++n) {
        const std::string day_field = weekdays[pick(5)] + weeks[pick(5)];
        std::string date = months[pick(8)] + days_of_month[pick(8)] + years[pick(5)];
        if (pick(2) == 0) {
          // Half of them from a day of the range, each part kept or left free.
          const ListingDay& d = run.days[static_cast<std::size_t>(pick(static_cast<int>(run.days.size())))];
          date = (pick(2) ? d.date_month.str() : "^^") + (pick(2) ? d.date_day.str() : "^^") +
                 (pick(2) ? d.date_year.str() : "^^");
        }
        const MemletRecord m = memlet(day_field, date);
        expect_every_day_among_candidates(run, m, "'" + day_field + "' " + date);
        falling += run.falls_on(m).empty() ? 0 : 1;
      }
    }
    EXPECT_GT(falling, 1000) << "the random memlets should often fall on a day";
  }
}

TEST(DayIndex, AGivenPartNarrowsTheCandidatesToTheDaysThatHaveIt) {
  const CalendarDays calendar;  // century 19; index 0 is 1 January 1986
  // 60 days from 20 June 1987.
  IndexedDays run{{}, {}, Century::c19, {}};
  take_days(run, calendar.days, 365 + 31 + 28 + 31 + 30 + 31 + 19, 60, Century::c19);
  ASSERT_EQ(run.days[0].date_month.str() + run.days[0].date_day.str(), "0620");
  run.build();
  struct Case {
    std::string day_field, date;
    std::vector<DayIndex::Position> candidates;
  };
  const Case cases[] = {
      {"    ", "070487", {14}},          // 4 July 1987
      {"    ", "0704^^", {14}},          // every 4 July
      {"    ", "^^0187", {11, 42}},      // the first of July and of August
      {"    ", "070486", {}},            // a year the range does not hold
      {"    ", "0931^^", {}},            // no such day
      {"    ", "1304^^", {}},            // no such month
      {"    ", "^^^^88", {}},
      {"XYZ^", "^^^^^^", {}},            // no such weekday
  };
  for (const Case& c : cases) EXPECT_EQ(run.index.candidates(memlet(c.day_field, c.date)), c.candidates) << c.date;
  // The first part given decides: the day's month, else its weekday, else every day.
  EXPECT_EQ(run.index.candidates(memlet("    ", "07^^^^")).size(), 31u);
  EXPECT_EQ(run.index.candidates(memlet("SAT^", "^^^^87")).size(), 9u);  // 20 June 1987 was a Saturday
  EXPECT_EQ(run.index.candidates(memlet("    ", "^^^^^^")).size(), 60u);
}

TEST(DayIndex, ADayOutsideTheCenturyHoldsOnlyWildcardYears) {
  // 15 December 1999 to 20 January 2000 in a file of century 19, as the
  // agenda indexes a range across the new century: 00 is 1900 there.
  const CalendarDays c19, c20(Century::c20);
  IndexedDays run{{}, {}, Century::c19, {}};
  take_days(run, c19.days, c19.days.size() - 17, 17, Century::c19);
  take_days(run, c20.days, 0, 20, Century::c20);
  run.build();
  EXPECT_EQ(run.index.candidates(memlet("    ", "0101^^")), (std::vector<DayIndex::Position>{17}));
  EXPECT_TRUE(run.index.candidates(memlet("    ", "010100")).empty());
  EXPECT_EQ(run.index.candidates(memlet("    ", "1231^^")), (std::vector<DayIndex::Position>{16}));
  EXPECT_EQ(run.index.candidates(memlet("    ", "123199")), (std::vector<DayIndex::Position>{16}));
  // The same days in a file of century 20: now 99 is 2099.
  run.century = Century::c20;
  run.build();
  EXPECT_EQ(run.index.candidates(memlet("    ", "010100")), (std::vector<DayIndex::Position>{17}));
  EXPECT_TRUE(run.index.candidates(memlet("    ", "123199")).empty());
  EXPECT_EQ(run.index.candidates(memlet("    ", "^^^^^^")).size(), 37u);
}

TEST(DayIndex, TheListingsDaysEndAtTheFirstEmptyEntryAndReplaceTheLast) {
  const CalendarDays calendar;
  ListingDays days;
  for (std::size_t i = 0; i < 60; ++i) days[i] = calendar.days[i];  // 1 January to 1 March 1986
  DayIndex index;
  index.build(days);
  EXPECT_EQ(index.candidates(memlet("    ", "0201^^")), (std::vector<DayIndex::Position>{31}));
  // A shorter listing next: its days only, those after the first empty
  // entry forgotten though they are still in use.
  for (std::size_t i = 0; i < 10; ++i) days[i] = calendar.days[365 + i];  // January 1987
  days[10].set_empty();
  index.build(days);
  EXPECT_TRUE(index.candidates(memlet("    ", "0201^^")).empty());
  EXPECT_TRUE(index.candidates(memlet("    ", "^^^^86")).empty());
  EXPECT_EQ(index.candidates(memlet("    ", "^^0587")), (std::vector<DayIndex::Position>{4}));
  EXPECT_EQ(index.candidates(memlet("    ", "^^^^^^")).size(), 10u);
}

}  // namespace
}  // namespace gm::test
