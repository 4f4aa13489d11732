/*
 * Drives enter_date with scripted keys and checks the stored date, the return code and the
 * messages shown. The table cases are DateCase rows run by expect_date_case, which seeds the
 * record, queues the keys, enters the date once and compares the outcome. Two suites share it and
 * differ in the century, which decides the years that are accepted. The screen tests hook
 * before_read instead, to capture what the screen shows just before a key is read. Throughout, a
 * script must hold one extra key after a refusal, because the entry waits for it before it takes
 * the part again.
 */
#include "entry/date_entry.h"

#include <gtest/gtest.h>

#include "entry_script.h"
#include "support/test_run.h"

namespace gm::test {
namespace {

const std::string kMonth = "MUST BE ^^ OR VALID MONTH-HIT ENTER TO CONTINUE";
const std::string kDay = "DAY MUST BE ^^ OR VALID DAY-HIT ENTER TO CONTINUE";
const std::string kYear = "YEAR MUST BE ^^ OR > 85 - HIT ENTER TO CONTINUE";
// Tab and F4 get this answer in the cases below, while F1 opens help and logs no message.
const std::string kBeg(beg_your_pardon);

// One run of the entry. The code tells how it ended: 0 when a typed character filled the last
// position of the year, 13 when Enter closed the year, 27 for Esc in whichever part.
struct DateCase {
  const char* name;
  std::string before;  // MMDDYY
  std::vector<Key> keys;
  std::string after;
  int code;
  std::vector<std::string> messages;
};

// GoogleTest finds this overload by argument lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

// Needs all six characters, blanks included: substr throws if the string is too short to reach the
// start of a part.
void set_date(MemletRecord& m, std::string_view d) {
  m.date_month.assign(d.substr(0, 2));
  m.date_day.assign(d.substr(2, 2));
  m.date_year.assign(d.substr(4, 2));
}

// Joins the parts without separators, so blanks and carets keep their places: month 04 with
// nothing else entered reads "04" and four spaces.
std::string date_of(const MemletRecord& m) {
  return m.date_month.str() + m.date_day.str() + m.date_year.str();
}

// Runs the case's keys on the date entry of a file of the century.
void expect_date_case(const DateCase& c, Century century) {
  TestRun run;
  // Must be set before the entry runs, since the year rule follows it: 85 is refused in century 19
  // and accepted in century 20.
  run.state->memlet.century = century;
  MessageLog log;
  log.attach(run.console);
  set_date(run.state->memlet.current_memlet, c.before);
  queue(run.console, c.keys);
  const int code = enter_date(*run.state);
  // These checks are EXPECT, not ASSERT, so one failing case reports date, code, messages and
  // leftover keys together.
  EXPECT_EQ(date_of(run.state->memlet.current_memlet), c.after);
  EXPECT_EQ(code, c.code);
  // Compares whole lists, so a missing, extra or out-of-order message fails as well as a wrong
  // text.
  EXPECT_EQ(log.messages, padded_all(c.messages));
  // Shows that the entry used up the script. If it ended early, or a refusal did not wait for its
  // key, keys could remain here although the date looks right.
  EXPECT_EQ(run.console.keys_left(), 0u);
}

class DateEntryTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateEntryTest, StoresTheAcceptedDate) { expect_date_case(GetParam(), Century::c19); }

const char* kBlank = "      ";

// Two typed characters close a part without Enter, so "0101" covers month and day. In
// OvertypedDayRefused, Enter keeps month 12, then 3 over 25 makes 35, which is refused. The next
// Enter answers the message, 1 over 35 makes 15, and the last Enter keeps year 90 and gives code
// 13. In F1InYearEntersYearAgain the 9 typed before help does not count: both digits of 90 are
// typed afresh. The x in F4InYearBegsPardon only answers the message and is not entered.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateEntryTest,
    ::testing::Values(
        DateCase{"SingleDigitsRightAligned", kBlank, script({"5\r", "5\r", "86"}), "050586", 0, {}},
        DateCase{"EnterAloneInBlankMonthRefused", kBlank, script({"\r", "\r", "7\r", "01", "90"}), "070190", 0,
                 {kMonth}},
        DateCase{"SingleCaretRefused", kBlank, script({"^\r", "\r", "^^", "^^", "^^"}), "^^^^^^", 0, {kMonth}},
        DateCase{"WildcardsEverywhere", kBlank, script({"^^^^^^"}), "^^^^^^", 0, {}},
        DateCase{"MonthLimits", kBlank, script({"00", "\r", "13", "\r", "12", "25", "99"}), "122599", 0,
                 {kMonth, kMonth}},
        DateCase{"DayLimitsWhateverTheMonth", kBlank, script({"02", "00", "\r", "32", "\r", "31", "86"}),
                 "023186", 0, {kDay, kDay}},
        DateCase{"YearLimits", kBlank, script({"0101", "85", "\r", "00", "\r", "99"}), "010199", 0,
                 {kYear, kYear}},
        // The year is not right-aligned: a single digit stays so and is refused.
        DateCase{"SingleDigitYearRefused", kBlank, script({"0101", "7\r", "\r", "88"}), "010188", 0, {kYear}},
        DateCase{"LowestYear", kBlank, script({"0101", "86"}), "010186", 0, {}},
        DateCase{"MonthNeedsDigits", kBlank, script({"1A", "\r", "10", "10", "90"}), "101090", 0, {kMonth}},
        DateCase{"YearNeedsDigits", kBlank, script({"1010", "9x", "\r", "91"}), "101091", 0, {kYear}},
        DateCase{"OvertypedDayRefused", "122590", script({"\r", "3\r", "\r", "1\r", "\r"}), "121590", 13, {kDay}},
        DateCase{"EnterKeepsAShownDate", "^^13^^", script({"\r\r\r"}), "^^13^^", 13, {}},
        // A refused part is entered again alone; the earlier parts stay.
        DateCase{"RefusedDayDoesNotReopenMonth", kBlank, script({"12", "32", "\r", "15", "90"}), "121590", 0,
                 {kDay}},
        DateCase{"F1InYearEntersYearAgain", kBlank, script({"1231", "9", keys::f1, help_key, "90"}), "123190", 0, {}},
        DateCase{"F1InMonthEntersMonthAgain", kBlank, script({keys::f1, help_key, "11", "11", "91"}), "111191", 0, {}},
        DateCase{"TabInDayEntersDayAgain", kBlank, script({"12", keys::tab, "\r", "24", "87"}), "122487", 0,
                 {kBeg}},
        DateCase{"F4InYearBegsPardon", kBlank, script({"1224", keys::f4, "x", "87"}), "122487", 0, {kBeg}},
        // Esc ends the date at once; later parts are not entered.
        DateCase{"EscInMonth", kBlank, script({"4", keys::esc}), "04    ", 27, {}},
        DateCase{"EscInDayKeepsRightAlignedDay", kBlank, script({"12", "3", keys::esc}), "1203  ", 27, {}},
        DateCase{"EscInYearUnchecked", kBlank, script({"1203", "2", keys::esc}), "12032 ", 27, {}}),
    [](const auto& info) { return info.param.name; });

TEST(DateEntryScreen, RefusedBlankMonthShowsZeroAndSpaceWhenEnteredAgain) {
  TestRun run;
  std::vector<std::string> months;
  std::vector<bool> reversed;
  // Takes one snapshot per key read, so an index into the vectors is the number of keys read
  // before it.
  run.console.before_read = [&](ScriptedConsole& c) {
    months.push_back(c.screen().text(8, 58, 2));
    reversed.push_back(c.screen().all_attr(8, 58, 2, Attribute::reverse));
  };
  // The first Enter leaves the month blank, the second answers the refusal, and 7 with Enter
  // becomes 07. The four carets then fill day and year, so the entry ends with 0.
  run.console.type("\r\r7\r^^^^");
  ASSERT_EQ(enter_date(*run.state), 0);
  // Reads: month (Enter), the wait, month again ("7", Enter), then day and year.
  ASSERT_GE(months.size(), 4u);
  // The month is in reverse video while it is being entered, and in normal video while the refusal
  // waits.
  EXPECT_TRUE(reversed[0]);
  EXPECT_EQ(months[1], "0 ");
  EXPECT_FALSE(reversed[1]);
  EXPECT_EQ(months[2], "0 ");
  EXPECT_TRUE(reversed[2]);
  EXPECT_EQ(run.screen().text(8, 58, 2), "07");
  EXPECT_TRUE(run.screen().all_attr(8, 58, 8, Attribute::normal));
  EXPECT_EQ(date_of(run.state->memlet.current_memlet), "07^^^^");
}

// Month and day are right-aligned on the screen before the key is looked at,
// Esc included; the year is written as typed.
TEST(DateEntryScreen, PartsRewrittenInNormalVideoAfterEntry) {
  TestRun run;
  std::vector<std::string> years;
  run.console.before_read = [&](ScriptedConsole& c) { years.push_back(c.screen().text(8, 64, 2)); };
  // The 7 is refused as a year, Enter answers the message, and Esc leaves the year when it is
  // asked for again. Esc skips the check, so "7 " stays in the record.
  run.console.type("4\r").type("9\r").type("7\r").press(keys::enter).press(keys::esc);
  ASSERT_EQ(enter_date(*run.state), 27);
  EXPECT_EQ(run.screen().text(8, 58, 2), "04");
  EXPECT_EQ(run.screen().text(8, 61, 2), "09");
  ASSERT_EQ(years.size(), 8u);  // month 2, day 2, year 2, the wait, the year again
  EXPECT_EQ(years[6], "7 ");    // shown as typed while the refusal waits
  EXPECT_TRUE(run.screen().all_attr(8, 58, 8, Attribute::normal));
  EXPECT_EQ(date_of(run.state->memlet.current_memlet), "04097 ");
}

TEST(DateEntryScreen, EscInMonthShowsItRightAligned) {
  TestRun run;
  run.console.type("4").press(keys::esc);
  ASSERT_EQ(enter_date(*run.state), 27);
  EXPECT_EQ(run.screen().text(8, 58, 2), "04");
  EXPECT_TRUE(run.screen().all_attr(8, 58, 2, Attribute::normal));
}

TEST(DateEntryScreen, EscInDayLeavesTheYearUntouched) {
  TestRun run;
  set_date(run.state->memlet.current_memlet, "010190");
  // Enter keeps month 01, and Esc ends the entry in the day. The 99 is there to be left over.
  run.console.type("\r2").press(keys::esc).type("99");
  ASSERT_EQ(enter_date(*run.state), 27);
  // Both digits of 99 are still queued, so no key was read for the year.
  EXPECT_EQ(run.console.keys_left(), 2u);
  // "2" over "01" gives "21": the untyped position keeps its character.
  EXPECT_EQ(date_of(run.state->memlet.current_memlet), "012190");
  EXPECT_EQ(run.screen().text(8, 64, 2), "  ");  // the year was never shown
}

// In a century-20 file the year is any two digits; the rest of the entry is
// as in century 19.
const std::string kYear20 = "YEAR MUST BE ^^ OR 00 TO 99 - HIT ENTER TO CONTINUE";

class CenturyTwentyDateEntry : public ::testing::TestWithParam<DateCase> {};

TEST_P(CenturyTwentyDateEntry, TakesAnyTwoDigitsAsTheYear) { expect_date_case(GetParam(), Century::c20); }

// Covers both ends of the range, 00 and 99, and 85, the highest year below the century 19 limit. A
// lone 7 is still refused, because the year needs two digits here too.
INSTANTIATE_TEST_SUITE_P(
    Cases, CenturyTwentyDateEntry,
    ::testing::Values(DateCase{"ThisYear", kBlank, script({"0115", "27"}), "011527", 0, {}},
                      DateCase{"FirstYear", kBlank, script({"0101", "00"}), "010100", 0, {}},
                      DateCase{"LastYear", kBlank, script({"1231", "99"}), "123199", 0, {}},
                      DateCase{"YearsBelow86", kBlank, script({"0101", "85"}), "010185", 0, {}},
                      DateCase{"WildcardYear", kBlank, script({"1225", "^^"}), "1225^^", 0, {}},
                      DateCase{"SingleDigitRefused", kBlank, script({"0101", "7\r", "\r", "07"}), "010107", 0,
                               {kYear20}},
                      DateCase{"LetterRefused", kBlank, script({"0101", "2x", "\r", "28"}), "010128", 0,
                               {kYear20}},
                      DateCase{"MonthAndDayAsInNineteen", kBlank, script({"13", "\r", "02", "32", "\r", "29", "28"}),
                               "022928", 0, {kMonth, kDay}}),
    [](const auto& info) { return info.param.name; });

// The same 27 that century 20 accepts is refused here, and the message must be the one that names
// the limit of 85.
TEST(CenturyNineteenDateEntry, RefusesTheYearsOfCenturyTwentyWithItsOwnMessage) {
  expect_date_case(DateCase{"ThisYear", kBlank, script({"0115", "27", "\r", "87"}), "011587", 0, {kYear}},
                   Century::c19);
}

}  // namespace
}  // namespace gm::test
