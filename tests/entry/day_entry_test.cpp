/*
 * Drives enter_day with scripted keys and checks the stored weekday and week of the month, the
 * return code and the messages. The two are entered as one field of four characters, such as
 * "MON1", but stored in separate parts of the record. The table cases seed the record, queue the
 * keys and compare the result, while the last test watches the screen during the entry. After a
 * refusal the script needs one key to answer the message before the field is typed again.
 */
#include <gtest/gtest.h>

#include "entry/time_day_entry.h"
#include "entry_script.h"
#include "support/test_run.h"

namespace gm::test {
namespace {

const std::string kWeekday = "MUST BE MON TUE WED THU FRI SAT OR SUN - HIT ENTER";
const std::string kWeek = "MUST BE DAY1, 2, 3, 4, 5 OR ^-HIT ENTER TO CONTINUE";
const std::string kBeg(beg_your_pardon);

// The code is 0 when the fourth character ends the field, 13 for Enter and 27 for Esc.
struct DayCase {
  const char* name;
  std::string before;  // weekday and week of the month, four characters
  std::vector<Key> keys;
  std::string after;
  int code;
  std::vector<std::string> messages;
};

void PrintTo(const DayCase& c, std::ostream* os) { *os << c.name; }

// Rebuilds the four characters in field order, so a result compares directly with the after text
// of a case.
std::string day_of(const MemletRecord& m) { return m.weekday.str() + m.week_of_month.str(); }

class DayEntryTest : public ::testing::TestWithParam<DayCase> {};

TEST_P(DayEntryTest, StoresTheAcceptedDay) {
  const DayCase& c = GetParam();
  TestRun run;
  MessageLog log;
  log.attach(run.console);
  // The first three characters are the weekday and the fourth is the week, so before must be given
  // in full, with spaces for blanks.
  run.state->memlet.current_memlet.weekday.assign(c.before.substr(0, 3));
  run.state->memlet.current_memlet.week_of_month.assign(c.before.substr(3, 1));
  queue(run.console, c.keys);
  const int code = enter_day(*run.state);
  EXPECT_EQ(day_of(run.state->memlet.current_memlet), c.after);
  EXPECT_EQ(code, c.code);
  EXPECT_EQ(log.messages, padded_all(c.messages));
  EXPECT_EQ(run.console.keys_left(), 0u);
}

// A refused text stays in the field. In WeekSixRefused, Enter answers the message, the next Enter
// offers MON6 again and is refused too, and a further Enter answers that before MON2 is typed. In
// UnknownWeekdayRefused, TUE typed over XYZ1 keeps the 1 and gives TUE1. Four blanks are accepted
// as no day, but a blank weekday with a week is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, DayEntryTest,
    ::testing::Values(
        DayCase{"LowerCaseWeekdayStoredInCapitals", "    ", script({"mon^"}), "MON^", 0, {}},
        DayCase{"MixedCase", "    ", script({"Fri3"}), "FRI3", 0, {}},
        DayCase{"EveryWeekday", "    ", script({"sun5"}), "SUN5", 0, {}},
        DayCase{"FourSpacesMeanNoDay", "    ", script({"\r"}), "    ", 13, {}},
        DayCase{"TypedSpacesMeanNoDay", "TUE2", script({"    "}), "    ", 0, {}},
        DayCase{"EnterKeepsAShownDay", "WED1", script({"\r"}), "WED1", 13, {}},
        DayCase{"OvertypeKeepsUntypedPositions", "WED1", script({"THU\r"}), "THU1", 13, {}},
        DayCase{"WeekMissingRefused", "    ", script({"MON\r", "\r", "MON1"}), "MON1", 0, {kWeek}},
        DayCase{"WeekSixRefused", "    ", script({"MON6", "\r", "\r", "\r", "MON2"}), "MON2", 0, {kWeek, kWeek}},
        DayCase{"UnknownWeekdayRefused", "    ", script({"XYZ1", "\r", "TUE\r"}), "TUE1", 13, {kWeekday}},
        DayCase{"BlankWeekdayWithWeekRefused", "    ", script({"   1", "\r", "SAT\r"}), "SAT1", 13,
                {kWeekday}},
        // Wrong in both places: the weekday is named first.
        DayCase{"WeekdayCheckedBeforeWeek", "    ", script({"xyz6", "\r", "FRI\r", "\r", "FRI^"}), "FRI^", 0,
                {kWeekday, kWeek}},
        DayCase{"LowerCaseWeekNotAccepted", "    ", script({"MONa", "\r", "MON^"}), "MON^", 0, {kWeek}},
        DayCase{"F1EntersTheFieldAgain", "    ", script({"TU", keys::f1, help_key, "TUE3"}), "TUE3", 0, {}},
        DayCase{"TabBegsPardon", "    ", script({keys::tab, "\r", "SUN1"}), "SUN1", 0, {kBeg}},
        DayCase{"DelBegsPardon", "    ", script({keys::del, "\r", "SUN1"}), "SUN1", 0, {kBeg}},
        // Esc keeps what was typed, not yet in capitals.
        DayCase{"EscKeepsTypedUnchecked", "    ", script({"tu", keys::esc}), "tu  ", 27, {}},
        DayCase{"EscAfterRefusal", "    ", script({"MON7", "\r", keys::esc}), "MON7", 27, {kWeek}}),
    [](const auto& info) { return info.param.name; });

TEST(DayEntryScreen, ShowsWhatWasTypedInNormalVideo) {
  TestRun run;
  bool reversed_at_first_read = false;
  run.console.before_read = [&](ScriptedConsole& c) {
    // Without this guard, later reads would overwrite the flag with the state of a field already
    // typed into.
    if (c.key_reads() == 0) {
      reversed_at_first_read = c.screen().all_attr(8, 41, 4, Attribute::reverse) &&
                               c.screen().cursor_row() == 8 && c.screen().cursor_column() == 41;
    }
  };
  run.console.type("fri^");
  ASSERT_EQ(enter_day(*run.state), 0);
  EXPECT_TRUE(reversed_at_first_read);
  // The screen keeps the small letters as typed, while the record checked below holds capitals.
  EXPECT_EQ(run.screen().text(8, 41, 4), "fri^");
  EXPECT_TRUE(run.screen().all_attr(8, 41, 4, Attribute::normal));
  EXPECT_EQ(day_of(run.state->memlet.current_memlet), "FRI^");
}

}  // namespace
}  // namespace gm::test
