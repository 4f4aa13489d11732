/*
 * Purges small memlet files on scripted keys and checks the request screen, the messages and the
 * records left. A test writes its memlets with open_memlets, queues the keys and then calls
 * purge_memlets, which reads the date, walks the file and deletes. The clock stands at 06/15/87
 * unless a test moves it, so Enter alone purges up to 061587. The main screen may replace the
 * request screen before the call returns, so what shows during the entry is caught in before_read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "memlet_file/memlet_file.h"
#include "purge/purge.h"
#include "ui/terminal.h"
#include "support/test_run.h"
#include "support/test_names.h"

namespace gm::test {
namespace {

// Takes off trailing blanks only, so the leading spaces of a screen line still count in a
// comparison.
std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A purge run: the memlet file, the keys, and what the message line held
// each time a key was read.
class PurgeAction : public ::testing::Test {
 protected:
  // A test that sets before_read itself replaces this hook, and messages then stays empty unless
  // the new hook fills it.
  void SetUp() override {
    run.console.before_read = [this](ScriptedConsole& c) {
      messages.push_back(trimmed(c.screen().text(24, 15, 52)));
    };
  }

  // A memlet with a date but no time or day of the week, so that the date alone decides whether it
  // is purged.
  static MemletValues dated(const std::string& number, const std::string& date) {
    return MemletValues{number, "", "", date, "memlet " + number};
  }

  std::vector<std::string> remaining_numbers() {
    std::vector<std::string> out;
    for (const auto& r : run.records()) out.push_back(r.substr(0, 6));
    return out;
  }

  // Counts key reads, not messages shown: a message still standing at a second read counts twice.
  // A count of 1 thus also tells that the line was cleared before the next read.
  int count_message(std::string_view text) const {
    return static_cast<int>(std::count(messages.begin(), messages.end(), std::string(text)));
  }

  TestRun run;
  std::vector<std::string> messages;
};

TEST_F(PurgeAction, PaintsTheRequestScreenWithTodayInTheField) {
  run.open_memlets({dated("000001", "010186")});
  std::string row9, row19, field, row24;
  int cursor_row = 0, cursor_column = 0;
  // Looks at the screen while the date field waits for its key; after Esc it would be too late.
  run.console.before_read = [&](ScriptedConsole& c) {
    ScreenModel& m = c.screen();
    row9 = m.text(9, 15, 50);
    row19 = m.text(19, 15, 50);
    field = m.text(19, 43, 6);
    row24 = m.row_text(24);
    cursor_row = m.cursor_row();
    cursor_column = m.cursor_column();
  };
  run.console.press(keys::esc);
  purge_memlets(*run.state);

  EXPECT_EQ(row9, std::string(10, ' ') + "PURGE MEMLET FILE OF OLD DATES" + std::string(10, ' '));
  // 9 blanks, 17 characters of prompt and 2 blanks put the field at column 15 + 28 = 43; 6 digits
  // and 16 blanks fill the 50 columns.
  EXPECT_EQ(row19, std::string(9, ' ') + "ENTER PURGE DATE:" + std::string(2, ' ') + "061587" +
                       std::string(16, ' '));
  EXPECT_EQ(field, "061587");
  EXPECT_EQ(row24, std::string(80, ' ')) << "the banner is set but not shown";
  EXPECT_EQ(cursor_row, 19);
  EXPECT_EQ(cursor_column, 43);
}

// The box takes columns 14 to 65 and rows 8 to 20, which leaves 50 columns and 11 rows for the
// text. Painting alone puts the banner in message_text without showing it.
TEST_F(PurgeAction, ScreenHasTheStandardBoxAndEveryTextLine) {
  paint_purge_screen(*run.state);
  ScreenModel& m = run.screen();
  EXPECT_EQ(m.text(8, 14, 52), std::string(1, box::top_left) + std::string(50, box::horizontal) + box::top_right);
  EXPECT_EQ(m.text(20, 14, 52),
            std::string(1, box::bottom_left) + std::string(50, box::horizontal) + box::bottom_right);
  for (int row = 9; row <= 19; ++row) {
    EXPECT_EQ(m.text(row, 14, 1), std::string(1, box::vertical)) << row;
    EXPECT_EQ(m.text(row, 65, 1), std::string(1, box::vertical)) << row;
  }
  EXPECT_EQ(trimmed(m.text(13, 15, 50)), "   card dates have to be deleted individually");
  EXPECT_EQ(trimmed(m.text(17, 15, 50)), std::string(12, ' ') + "is no longer in effect.");
  EXPECT_EQ(m.text(18, 15, 50), std::string(49, '-') + " ");
  EXPECT_EQ(run.state->screen.message_text.view(), banner_text);
  EXPECT_EQ(m.unexpected().size(), 0u);
}

TEST_F(PurgeAction, EveryTextLineHasItsLeadingSpacesAndFillsFiftyColumns) {
  const std::string lines[] = {
      "          PURGE MEMLET FILE OF OLD DATES",
      "  You are being prompted for a date that is to",
      "   be used to delete all dates on the memlet",
      "    file that are equal to or less. Most wild",
      "   card dates have to be deleted individually",
      "    because they are still in effect. However",
      "  GO-MEMLET will delete wild card dates during",
      "  the purge operation, if it recognizes that one",
      "            is no longer in effect.",
      std::string(49, '-'),
      "         ENTER PURGE DATE:",
  };
  paint_purge_screen(*run.state);
  ScreenModel& m = run.screen();
  for (int row = 9; row <= 19; ++row) {
    // Rows 9 to 19 take entries 0 to 10 of the table, padded to the full width so that leftovers
    // at the end of a row would show.
    std::string want = lines[row - 9];
    want.resize(50, ' ');
    EXPECT_EQ(m.text(row, 15, 50), want) << row;
    EXPECT_TRUE(m.all_attr(row, 14, 52, Attribute::normal)) << row;
  }
  EXPECT_EQ(m.row_text(24), std::string(80, ' '));
}

// A wildcard date goes once no day it names can still come. 05^^87 goes, as May is over, but
// 06^^87 stays in the month of the purge. ^^2086 goes with its year, while ^^0187 can still fall
// on July 1. 0615^^ has no year and stays.
TEST_F(PurgeAction, DeletesExactlyTheMemletsTheRuleNames) {
  // Purge date 06/15/87; the day field and time of a memlet play no part.
  run.open_memlets({
      dated("000001", "123186"), dated("000002", "061687"), dated("000003", "12^^86"),
      dated("000004", "06^^87"), dated("000005", "061587"), dated("000006", "070187"),
      dated("000007", "05^^87"), dated("000008", "^^0187"), dated("000009", "031087"),
      dated("000010", "^^^^87"), dated("000011", "^^^^86"), dated("000012", "010188"),
      dated("000013", "^^2086"), dated("000014", "0615^^"), dated("000015", "^^^^^^"),
      MemletValues{"000016", "09:30", "MON1", "031087", "weekly but dated"},
      MemletValues{"000017", "", "FRI^", "^^13^^", "every Friday the 13th"},
  });
  run.console.press(keys::enter);  // accepts today's date, 061587
  purge_memlets(*run.state);
  EXPECT_EQ(remaining_numbers(), (std::vector<std::string>{"000000", "000002", "000004", "000006", "000008",
                                                           "000010", "000012", "000014", "000015", "000017"}));
  EXPECT_TRUE(messages.empty() || count_message(error_reading_memlet_file) == 0);
}

// The month of the purge date counts as unfinished even on its last day: 013187 and 010287 go,
// 01^^87 stays.
TEST_F(PurgeAction, TypedDayThirtyOneKeepsTheWildcardDayOfThatMonth) {
  run.open_memlets({dated("000001", "013187"), dated("000002", "01^^87"), dated("000003", "010287"),
                    dated("000004", "020187")});
  run.console.type("013187");  // six characters end the entry by themselves
  purge_memlets(*run.state);
  EXPECT_EQ(remaining_numbers(), (std::vector<std::string>{"000000", "000002", "000004"}));
}

TEST_F(PurgeAction, WildcardEverywhereIsNeverPurged) {
  // 12/31/98 is the latest purge date accepted, so a memlet that stays here stays for any other
  // date too.
  run.clock.date = {1998, 12, 31};
  run.open_memlets({MemletValues{"000001", "", "", "^^^^^^", "every day"},
                    MemletValues{"000002", "", "TUE2", "^^^^^^", "second Tuesday"},
                    MemletValues{"000003", "", "MON^", "^^^^^^", "every Monday"}});
  run.console.press(keys::enter);
  purge_memlets(*run.state);
  EXPECT_EQ(remaining_numbers(), (std::vector<std::string>{"000000", "000001", "000002", "000003"}));
}

TEST_F(PurgeAction, EscDeletesNothing) {
  run.open_memlets({dated("000001", "010186"), dated("000002", "010187")});
  // Four digits do not end the entry, so Esc finds it half typed over today's date, as 123187.
  // That date would have removed both memlets.
  run.console.type("1231").press(keys::esc);
  purge_memlets(*run.state);
  EXPECT_EQ(remaining_numbers(), (std::vector<std::string>{"000000", "000001", "000002"}));
  EXPECT_EQ(run.state->screen.current_screen, '1');
}

// Runs once for each date that must be refused, on the same fixture as the other purge tests.
class RefusedPurgeDate : public PurgeAction, public ::testing::WithParamInterface<std::string> {};

TEST_P(RefusedPurgeDate, IsAnsweredAndAskedAgainAsTyped) {
  run.open_memlets({dated("000001", "010186")});
  std::vector<std::string> fields;
  // This replaces the fixture's hook, so it has to record the messages itself. The cursor stands
  // at column 43 only when an entry starts; the reads between typed digits and the pause add
  // nothing to fields.
  run.console.before_read = [&](ScriptedConsole& c) {
    messages.push_back(trimmed(c.screen().text(24, 15, 52)));
    if (c.screen().cursor_row() == 19 && c.screen().cursor_column() == 43)
      fields.push_back(c.screen().text(19, 43, 6));
  };
  run.console.type(GetParam()).press(keys::enter);  // the date, then the pause
  run.console.press(keys::esc);
  purge_memlets(*run.state);
  EXPECT_EQ(count_message(invalid_purge_date), 1);
  // One entry that offers today's date and one after the pause.
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[1], GetParam()) << "the field is entered again with the value as typed";
  EXPECT_EQ(remaining_numbers(), (std::vector<std::string>{"000000", "000001"}));
}

// Years 85 and 99 lie just outside 86 to 98; months 00 and 13 and days 00 and 32 just outside
// theirs. The colon follows 9 in ASCII, so it catches a digit check without an upper bound. It may
// not stand in a test name, hence name_part.
INSTANTIATE_TEST_SUITE_P(Dates, RefusedPurgeDate,
                         ::testing::Values("061585", "061599", "001587", "131587", "060087", "063287",
                                           "0:1587"),
                         [](const auto& info) { return name_part(info.param); });

TEST_F(PurgeAction, OtherKeysBegPardonAndEnterTheFieldAgain) {
  run.open_memlets({dated("000001", "010186"), dated("000002", "070187"), dated("000003", "010188")});
  run.console.type("12").press(keys::tab).press(keys::enter);  // Tab, then the pause
  run.console.press(keys::right).press(keys::enter);
  run.console.press(keys::enter);  // "12" typed before Tab was kept: 121587
  purge_memlets(*run.state);
  EXPECT_EQ(count_message(beg_your_pardon), 2);
  EXPECT_EQ(run.state->purge.purge_date.str(), "121587");
  // 000002, dated 070187, shows which date was used: it goes with 121587 but would have stayed
  // with 061587.
  EXPECT_EQ(remaining_numbers(), (std::vector<std::string>{"000000", "000003"}));
}

TEST_F(PurgeAction, F1ShowsHelpAndReturnsToThePurgeDate) {
  run.open_memlets({dated("000001", "010186"), dated("000002", "070187")});
  // Keys are given as the screen asks: the date field gets F1 the first
  // time and a date the second; whatever the help viewer waits for gets
  // Enter.
  int field_entries = 0, other_reads = 0;
  std::string screen_title_at_second_entry;
  run.console.before_read = [&](ScriptedConsole& c) {
    // Keys are added only when none wait; otherwise the six characters of the date would be joined
    // by more at each read.
    if (c.keys_left() > 0) return;
    ScreenModel& m = c.screen();
    // The cursor position alone could also occur on a help screen, so the title must match as
    // well.
    const bool at_field = m.cursor_row() == 19 && m.cursor_column() == 43 &&
                          trimmed(m.text(9, 15, 50)) == std::string(10, ' ') + "PURGE MEMLET FILE OF OLD DATES";
    if (at_field) {
      ++field_entries;
      if (field_entries == 1) {
        c.press(keys::f1);
      } else if (field_entries == 2) {
        screen_title_at_second_entry = m.text(9, 25, 30);
        c.type("063087");
      }
    } else if (++other_reads < 50) {
      c.press(keys::enter);
    }
  };
  purge_memlets(*run.state);
  EXPECT_EQ(field_entries, 2);
  EXPECT_EQ(screen_title_at_second_entry, "PURGE MEMLET FILE OF OLD DATES");
  EXPECT_EQ(remaining_numbers(), (std::vector<std::string>{"000000", "000002"}));
}

// With no memlet left after the walk, the purge reports a read error and waits, which takes the
// second Enter.
TEST_F(PurgeAction, PurgingEveryMemletKeepsTheControlRecordAndTheNumbering) {
  run.open_memlets({dated("000001", "010186"), dated("000002", "^^^^86"), dated("000003", "06^^86")}, "000007");
  run.console.press(keys::enter).press(keys::enter);  // the date, the pause
  purge_memlets(*run.state);
  EXPECT_EQ(count_message(error_reading_memlet_file), 1);
  EXPECT_EQ(run.state->memlet.last_memlet_number.str(), "000007");

  // The next memlet is numbered after the last one given, not after the
  // last one left.
  add_one(run.state->memlet.last_memlet_number);
  EXPECT_EQ(run.state->memlet.last_memlet_number.str(), "000008");
  // add_one changed the number in the run state alone; the control record in the file still holds
  // 000007.
  const std::vector<std::string> records = run.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], control_record_bytes("000007"));
}

// No memlet at all ends in the same message and pause as a purge that removes them all, and the
// control record keeps its 000004.
TEST_F(PurgeAction, FileWithoutMemletsIsReportedAndLeftAlone) {
  run.open_memlets({}, "000004");
  run.console.press(keys::enter).press(keys::enter);
  purge_memlets(*run.state);
  EXPECT_EQ(count_message(error_reading_memlet_file), 1);
  EXPECT_EQ(run.records(), (std::vector<std::string>{control_record_bytes("000004")}));
}

TEST_F(PurgeAction, ForwardPageAfterwardsReadsTheLowestRemainingMemlet) {
  run.open_memlets({dated("000001", "010186"), dated("000002", "^^^^^^"), dated("000003", "010186"),
                    dated("000004", "070187"), dated("000005", "020286")});
  run.console.press(keys::enter);
  purge_memlets(*run.state);
  // The walk ends on 000005, which it deletes, yet that memlet's date and description stay in
  // current_memlet. The zero number makes the next read start from the lowest memlet left.
  RunState& s = *run.state;
  // The number is zero, the rest is the last memlet the walk read.
  EXPECT_EQ(s.memlet.current_memlet.memlet_number.str(), "000000");
  EXPECT_EQ(s.memlet.current_memlet.date_month.str() + s.memlet.current_memlet.date_day.str() + s.memlet.current_memlet.date_year.str(),
            "020286");
  EXPECT_EQ(std::string(s.memlet.current_memlet.description.data(), 9), "memlet 00");

  s.memlet.end_of_file_flag = 'N';
  ASSERT_TRUE(read_next_memlet(s).ok());
  EXPECT_EQ(s.memlet.current_memlet.memlet_number.str(), "000002");
  ASSERT_TRUE(read_next_memlet(s).ok());
  EXPECT_EQ(s.memlet.current_memlet.memlet_number.str(), "000004");
  EXPECT_TRUE(read_next_memlet(s).end_of_file());
}

// Two of every three memlets go, so 1 and 2, 4 and 5 and so on are deleted back to back. A walk
// that lost its place after a delete would leave the second of such a pair in the file.
TEST_F(PurgeAction, ConsecutiveDeletesSkipNoMemlet) {
  std::vector<MemletValues> memlets;
  for (int i = 1; i <= 40; ++i) {
    char number[7];
    std::snprintf(number, sizeof number, "%06d", i);
    // Odd numbers get 010187 and even ones 010186, both before 061587; multiples of three recur
    // every day and stay.
    memlets.push_back(dated(number, i % 3 == 0 ? "^^^^^^" : "0101" + std::to_string(86 + i % 2)));
  }
  run.open_memlets(memlets);
  run.console.press(keys::enter);
  purge_memlets(*run.state);
  std::vector<std::string> expected{"000000"};
  // The 13 multiples of three from 3 to 39 follow the control record, in file order.
  for (int i = 3; i <= 40; i += 3) {
    char number[7];
    std::snprintf(number, sizeof number, "%06d", i);
    expected.push_back(number);
  }
  EXPECT_EQ(remaining_numbers(), expected);
}

}  // namespace
}  // namespace gm::test
