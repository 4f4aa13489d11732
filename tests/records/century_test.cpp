/*
 * Checks how a file's century is stored in its control record and how two-digit years are read
 * with it. The mark is "20" in bytes 12 and 13 of the record, and a record without it counts as
 * century 19. Once the century is known, it decides the full year, the calendar's year offset, the
 * years a memlet may have and the range a request may ask for. The conversions are tested at their
 * limits, and the offset also there and back.
 */
#include "records/century.h"

#include <gtest/gtest.h>

#include <string>

namespace gm::test {
namespace {

// Builds a record of 30 bytes: 12 digits, the filler in bytes 12 to 25, then four more. The filler
// therefore begins exactly where the mark is looked for.
std::string control_record(std::string_view filler) {
  std::string r = "000000000042";
  r += filler;
  // A filler of fewer than 14 characters is extended with its own last character, or with blanks
  // if it is empty, so the bytes after it keep their place.
  r.resize(26, filler.empty() ? ' ' : filler.back());
  r += "001 ";
  return r;
}

TEST(Century, TheControlRecordsFillerSaysTwentyOnlyWithTheMarkInBytes12And13) {
  struct Case {
    std::string record;
    Century century;
  };
  const Case cases[] = {
      {control_record(std::string(14, '\0')), Century::c19},  // as a new file is created
      {control_record(std::string(14, ' ')), Century::c19},   // as every add rewrites it
      {control_record("20            "), Century::c20},
      {control_record("20\0\0\0\0\0\0\0\0\0\0\0\0"), Century::c20},
      {control_record("19            "), Century::c19},
      {control_record(" 20           "), Century::c19},  // the mark is at 12, not 13
      {control_record("2             "), Century::c19},
      {"00000000004220", Century::c20},                     // just long enough
      {"0000000000422", Century::c19},                      // too short for the mark
      {"", Century::c19},
  };
  for (const Case& c : cases) EXPECT_EQ(century_of_control_record(c.record), c.century) << c.record;
}

TEST(Century, PuttingTheMarkWritesTwoBytesForTwentyAndNothingForNineteen) {
  for (const char filler : {'\0', ' '}) {
    const std::string original = control_record(std::string(14, filler));
    std::string r19 = original;
    // Only a pointer is passed, without a length, so the caller has to supply a record that
    // reaches past byte 13.
    put_century_mark(r19.data(), Century::c19);
    EXPECT_EQ(r19, original);
    std::string r20 = original;
    put_century_mark(r20.data(), Century::c20);
    EXPECT_EQ(r20.substr(12, 2), "20");
    // With the check of bytes 12 and 13, this one and the next cover the whole record: nothing
    // outside the mark may change.
    EXPECT_EQ(r20.substr(0, 12), original.substr(0, 12));
    EXPECT_EQ(r20.substr(14), original.substr(14));
    EXPECT_EQ(century_of_control_record(r20), Century::c20);
  }
}

TEST(Century, YearsReadInTheirCentury) {
  EXPECT_EQ(full_year(Century::c19, 86), 1986);
  EXPECT_EQ(full_year(Century::c19, 99), 1999);
  EXPECT_EQ(full_year(Century::c20, 0), 2000);
  EXPECT_EQ(full_year(Century::c20, 27), 2027);
  EXPECT_EQ(full_year(Century::c20, 99), 2099);
  EXPECT_EQ(century_of_year(1986), Century::c19);
  EXPECT_EQ(century_of_year(1999), Century::c19);
  EXPECT_EQ(century_of_year(2000), Century::c20);
  EXPECT_EQ(century_of_year(2027), Century::c20);
  // The century takes in all its hundred years here, although its calendar begins only with 1986.
  EXPECT_TRUE(year_in_century(Century::c19, 1900));
  EXPECT_FALSE(year_in_century(Century::c19, 2000));
  EXPECT_TRUE(year_in_century(Century::c20, 2000));
  EXPECT_TRUE(year_in_century(Century::c20, 2099));
  EXPECT_FALSE(year_in_century(Century::c20, 1999));
  EXPECT_FALSE(year_in_century(Century::c20, 2100));
  EXPECT_EQ(century_digits(Century::c19), "19");
  EXPECT_EQ(century_digits(Century::c20), "20");
  EXPECT_EQ(format_level_of(Century::c19), 1);
  EXPECT_EQ(format_level_of(Century::c20), 2);
}

TEST(Century, TheYearOffsetStartsAtOneWithTheCalendarsFirstYear) {
  // Century 19 subtracts 85 from the year, century 20 adds 1: 99 becomes 14 in the one and 100 in
  // the other.
  EXPECT_EQ(year_offset_of(Century::c19, 86), 1);
  EXPECT_EQ(year_offset_of(Century::c19, 99), 14);
  EXPECT_EQ(year_offset_of(Century::c20, 0), 1);
  EXPECT_EQ(year_offset_of(Century::c20, 99), 100);
  for (const Century c : {Century::c19, Century::c20})
    for (int yy = c == Century::c19 ? 86 : 0; yy <= 99; ++yy)
      EXPECT_EQ(two_digit_year_of(c, year_offset_of(c, yy)), yy);
}

TEST(Century, AMemletsYearIsAboveEightyFiveInNineteenAndAnyTwoDigitsInTwenty) {
  struct Case {
    const char* year;
    bool in19;
    bool in20;
  };
  // ':' follows '9' and '/' precedes '0' in the character code, so the last two cases catch a
  // digit test that is one too wide. A blank in either place is refused too.
  const Case cases[] = {
      {"86", true, true}, {"99", true, true}, {"85", false, true}, {"00", false, true},
      {"27", false, true}, {"7 ", false, false}, {" 7", false, false}, {"  ", false, false},
      {"9A", false, false}, {"^^", false, false},  // the wildcard is the entry's to accept
      {"9:", false, false}, {"/0", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(memlet_year_accepted(Century::c19, c.year), c.in19) << c.year;
    EXPECT_EQ(memlet_year_accepted(Century::c20, c.year), c.in20) << c.year;
  }
}

TEST(Century, ListingAndPurgeYearsEndAtNinetyEightInBothCenturies) {
  EXPECT_EQ(request_years(Century::c19).lowest, "86");
  // One year less than a memlet itself may have, as 99 is accepted there.
  EXPECT_EQ(request_years(Century::c19).highest, "98");
  EXPECT_EQ(request_years(Century::c20).lowest, "00");
  EXPECT_EQ(request_years(Century::c20).highest, "98");
}

}  // namespace
}  // namespace gm::test
