#include <gtest/gtest.h>

#include "entry/time_day_entry.h"
#include "entry_script.h"
#include "support/test_run.h"

namespace gm::test {
namespace {

constexpr std::string_view kInvalidTime = "INVALID TIME - HIT ENTER TO CONTINUE";

struct TimeCase {
  const char* name;
  std::string before;  // hour, separator and minute, five characters
  std::vector<Key> keys;
  std::string after;
  int code;
  std::vector<std::string> messages;
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }

void set_time(MemletRecord& m, std::string_view t) {
  m.time_hour.assign(t.substr(0, 2));
  m.time_separator.assign(t.substr(2, 1));
  m.time_minute.assign(t.substr(3, 2));
}

std::string time_of(const MemletRecord& m) {
  return m.time_hour.str() + m.time_separator.str() + m.time_minute.str();
}

class TimeEntryTest : public ::testing::TestWithParam<TimeCase> {};

// Every key of the script is used, and none more: a restart that went to the
// wrong sub-field would leave keys over or run out of them.
TEST_P(TimeEntryTest, StoresTheAcceptedTime) {
  const TimeCase& c = GetParam();
  TestRun run;
  MessageLog log;
  log.attach(run.console);
  set_time(run.state->memlet.current_memlet, c.before);
  queue(run.console, c.keys);
  const int code = enter_time(*run.state);
  EXPECT_EQ(time_of(run.state->memlet.current_memlet), c.after);
  EXPECT_EQ(code, c.code);
  EXPECT_EQ(log.messages, padded_all(c.messages));
  EXPECT_EQ(run.console.keys_left(), 0u);
}

const std::string kBeg(beg_your_pardon);

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeEntryTest,
    ::testing::Values(
        TimeCase{"SingleDigitsAreRightAligned", "     ", script({"9\r5\r"}), "09:05", 13, {}},
        TimeCase{"EnterAloneKeepsTheTimeBlank", "     ", script({"\r\r"}), "     ", 13, {}},
        TimeCase{"BlankHourBecomesZero", "     ", script({"\r30"}), "00:30", 0, {}},
        TimeCase{"BlankMinuteBecomesZero", "     ", script({"12\r"}), "12:00", 13, {}},
        TimeCase{"SpaceBeforeDigitFilledWithZero", "     ", script({" 5\r"}), "05:00", 13, {}},
        TimeCase{"FilledFieldsNeedNoEnter", "     ", script({"2459"}), "24:59", 0, {}},
        TimeCase{"MidnightAccepted", "     ", script({"0000"}), "00:00", 0, {}},
        TimeCase{"UntypedPositionKeepsItsCharacter", "09:00", script({"1\r\r"}), "19:00", 13, {}},
        TimeCase{"EnterKeepsAShownTime", "10:45", script({"\r\r"}), "10:45", 13, {}},
        // After a refusal the hour is entered again, showing the zero-filled value.
        TimeCase{"HourTwentyFiveRefused", "     ", script({"2500", "\r", "1\r\r"}), "15:00", 13,
                 {std::string(kInvalidTime)}},
        TimeCase{"MinuteSixtyRefused", "     ", script({"1260", "\r", "\r3\r"}), "12:30", 13,
                 {std::string(kInvalidTime)}},
        // The checks compare text only: "1A" lies between "00" and "25".
        TimeCase{"HourComparedAsTextOnly", "     ", script({"1A00"}), "1A:00", 0, {}},
        TimeCase{"MinuteComparedAsTextOnly", "     ", script({"10", "3x"}), "10:3x", 0, {}},
        TimeCase{"ColonAboveDigitsRefused", "     ", script({"2:00", "\r", "10\r"}), "10:00", 13,
                 {std::string(kInvalidTime)}},
        // F1 and keys without a meaning start again at the hour, also from the minute.
        TimeCase{"F1InMinuteRestartsAtHour", "     ", script({"12", "3", keys::f1, help_key, "08", "\r"}), "08:03",
                 13, {}},
        TimeCase{"F1InHourRestartsAtHour", "     ", script({"1", keys::f1, help_key, "\r", "\r"}), "01:00", 13, {}},
        TimeCase{"TabInHourBegsPardon", "     ", script({"1", keys::tab, "\r", "\r\r"}), "01:00", 13, {kBeg}},
        TimeCase{"RightInMinuteRestartsAtHour", "     ", script({"10", "3", keys::right, "x", "11", "\r"}),
                 "11:03", 13, {kBeg}},
        TimeCase{"LeftBegsPardon", "     ", script({keys::left, "\r", "0945"}), "09:45", 0, {kBeg}},
        TimeCase{"F3BegsPardon", "     ", script({keys::f3, "\r", "0945"}), "09:45", 0, {kBeg}},
        // Esc leaves at once with what was typed, unchecked.
        TimeCase{"EscInHourKeepsAlignedHour", "     ", script({"2", keys::esc}), " 2   ", 27, {}},
        TimeCase{"EscInMinuteKeepsUnalignedMinute", "     ", script({"99", "5", keys::esc}), "99:5 ", 27, {}},
        TimeCase{"EscAloneLeavesTheTime", "07:30", script({keys::esc}), "07:30", 27, {}}),
    [](const auto& info) { return info.param.name; });

TEST(TimeEntryScreen, HighlightsTheSubFieldBeingReadAndRewritesItNormal) {
  TestRun run;
  set_time(run.state->memlet.current_memlet, "09:30");
  struct Seen {
    int row, column;
    std::string hour, minute;
    bool hour_reverse, minute_reverse;
  };
  std::vector<Seen> seen;
  run.console.before_read = [&](ScriptedConsole& c) {
    ScreenModel& m = c.screen();
    seen.push_back({m.cursor_row(), m.cursor_column(), m.text(8, 21, 2), m.text(8, 24, 2),
                    m.all_attr(8, 21, 2, Attribute::reverse), m.all_attr(8, 24, 2, Attribute::reverse)});
  };
  run.console.type("1\r\r");
  ASSERT_EQ(enter_time(*run.state), 13);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].row, 8);
  EXPECT_EQ(seen[0].column, 21);
  EXPECT_EQ(seen[0].hour, "09");
  EXPECT_TRUE(seen[0].hour_reverse);
  EXPECT_FALSE(seen[0].minute_reverse);
  // The typed "7" is echoed in normal video over the old value.
  EXPECT_EQ(seen[1].hour, "19");
  EXPECT_EQ(seen[1].column, 22);
  // On to the minute: the hour stands in normal video.
  EXPECT_EQ(seen[2].column, 24);
  EXPECT_EQ(seen[2].hour, "19");
  EXPECT_FALSE(seen[2].hour_reverse);
  EXPECT_TRUE(seen[2].minute_reverse);
  EXPECT_TRUE(run.screen().all_attr(8, 21, 2, Attribute::normal));
  EXPECT_TRUE(run.screen().all_attr(8, 24, 2, Attribute::normal));
  EXPECT_EQ(run.state->memlet.current_memlet.time_hour, "19");
}

TEST(TimeEntryScreen, SingleDigitHourShownRightAlignedAndMinuteZeroFilled) {
  TestRun run;
  run.console.type("9\r5\r");
  ASSERT_EQ(enter_time(*run.state), 13);
  EXPECT_EQ(run.screen().text(8, 21, 2), " 9");
  EXPECT_EQ(run.screen().text(8, 24, 2), "05");
  EXPECT_TRUE(run.screen().all_attr(8, 21, 5, Attribute::normal));
}

TEST(TimeEntryScreen, RefusedTimeShowsZeroFilledHourWhenEnteredAgain) {
  TestRun run;
  std::vector<std::string> hours;
  run.console.before_read = [&](ScriptedConsole& c) { hours.push_back(c.screen().text(8, 21, 2)); };
  run.console.type("3").press(keys::enter).type("61").press(keys::enter).type("\r00");
  ASSERT_EQ(enter_time(*run.state), 0);
  // Reads: hour twice, minute twice, the wait, the hour again, the minute twice.
  ASSERT_EQ(hours.size(), 8u);
  EXPECT_EQ(hours[4], " 3");  // the refusal itself does not rewrite the hour
  EXPECT_EQ(hours[5], "03");
  EXPECT_EQ(run.state->memlet.current_memlet.time_hour, "03");
  EXPECT_EQ(run.state->memlet.current_memlet.time_minute, "00");
}

}  // namespace
}  // namespace gm::test
