#include "records/report_text.h"

#include <gtest/gtest.h>

#include <string>

namespace gm::test {
namespace {

struct HeadingCase {
  const char* weekday;
  const char* mmdd;
  const char* year;
  std::string date;  // the date text, before its padding to 29
};

TEST(HeadingText, TheDateHasOneBlankBetweenWordsAndTheYearsFourDigits) {
  const HeadingCase cases[] = {
      {"FRI", "0115", "2027", "FRIDAY, JANUARY 15,2027"},
      {"WED", "0101", "1986", "WEDNESDAY, JANUARY 1,1986"},       // the day's leading zero dropped
      {"WED", "0930", "2099", "WEDNESDAY, SEPTEMBER 30,2099"},    // the longest words
      {"SAT", "0509", "1998", "SATURDAY, MAY 9,1998"},
      {"MON", "1231", "2150", "MONDAY, DECEMBER 31,2150"},        // a year only the agenda lists
      {"SUN", "0101", "1900", "SUNDAY, JANUARY 1,1900"},
      {"XYZ", "1301", "1990", "1,1990"},                          // no such weekday or month: no words
  };
  for (const HeadingCase& c : cases) {
    const std::string mmdd = c.mmdd;
    const Field<3> weekday(c.weekday);
    const Field<2> month(mmdd.substr(0, 2)), day(mmdd.substr(2, 2));
    const Field<4> year(c.year);
    std::string date = c.date;
    date.resize(29, ' ');
    EXPECT_EQ(heading_date_text(weekday, month, day, year).str(), date) << c.date;
    EXPECT_EQ(heading_text(weekday, month, day, year).str(), std::string(12, ' ') + "THINGS TO DO FOR " + date)
        << c.date;
  }
}

}  // namespace
}  // namespace gm::test
