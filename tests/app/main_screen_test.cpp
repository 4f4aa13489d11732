/*
 * Checks how the main screen is painted and how the key typed in its action field is handled, by
 * comparing a screen model with a layout built here. A test queues its keys on the scripted
 * console first, because dispatch_action and run_main_screen read them until an action ends the
 * call or the keys run out. Where the screen between keys matters, a before_read hook records it
 * each time a key is asked for, so entry 0 is the screen before the first key and entry n the one
 * after n keys.
 */
#include "app/main_screen.h"

#include <gtest/gtest.h>

#include <array>

#include "ui/terminal.h"
#include "support/test_run.h"
#include "screen_text.h"
#include "support/test_names.h"

namespace gm::test {
namespace {

// Fifty characters, so the tests pad it with Field<52> before comparing it with the 52 columns of
// the message area.
const std::string kMustBe = "MUST BE A,B,C,D,E,F,I,L OR P-HIT ENTER TO CONTINUE";

// Columns count from 1, as on the screen. As many bytes are replaced as the text has, so the row
// stays 80 long only while the text fits. Frame characters must go through cp437 first, since one
// byte stands for one cell.
void place(std::string& row, int column, const std::string& text) {
  row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
}

// The main screen as its layout table draws it, row by row, in cp437.
std::array<std::string, 25> expected_main_screen(char action_letter) {
  // The index is one less than the screen row: rows[5] is row 6 and rows[23] is the message line,
  // row 24.
  std::array<std::string, 25> rows;
  rows.fill(std::string(80, ' '));
  // The first four rows are assigned whole, so each must come to 80 cells by itself; here 1 + 9 +
  // 60 + 9 + 1.
  rows[0] = cp437("╔" + repeat("═", 9) + "   THINGS TO DO    --   SELECT ONE OF THE FOLLOWING ACTIONS " +
                  repeat("═", 9) + "╗");
  rows[1] = cp437("║ <A>DD  <C>HANGE <F>ORWARD PAGE <L>IST  <I>NQUIRY │  ESC=ESCAPE  F1=HELP      ║");
  rows[2] = cp437("║ <E>ND  <D>ELETE <B>ACK PAGE    <P>URGE           │  F3=SAVE  F4=END OF DATA  ║");
  rows[3] = cp437("╚" + repeat("═", 50) + "╧" + repeat("═", 27) + "╝");
  place(rows[5], 15, "ACTION:");
  place(rows[5], 24, std::string(1, action_letter));
  place(rows[5], 36, "MEMLET NO.:");
  place(rows[7], 15, "TIME:   :  ");
  place(rows[7], 36, "DAY: ");
  place(rows[7], 52, "DATE:   /  /  ");
  // The box is 1 + 13 + 25 + 12 + 1 = 52 cells wide and covers columns 14 to 65, which is where
  // the side bars below go.
  place(rows[11], 14, cp437("╔" + repeat("═", 13) + " DESCRIPTION OF ACTIVITY " + repeat("═", 12) + "╗"));
  for (int r = 13; r <= 20; ++r) {
    place(rows[r - 1], 14, cp437("║"));
    place(rows[r - 1], 65, cp437("║"));
  }
  place(rows[20], 14, cp437("╚" + repeat("═", 50) + "╝"));
  rows[23] = std::string(14, ' ') + std::string(banner_text) + std::string(14, ' ');
  return rows;
}

// Compares all 25 rows and every cell's attribute. Row 24 is reverse over its full width; the
// action field at row 6, column 24 is reverse only while it is being offered for entry.
void expect_main_screen(const ScreenModel& sc, char action_letter, bool field_highlighted = false) {
  const auto rows = expected_main_screen(action_letter);
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(sc.row_text(r), rows[r - 1]) << "row " << r << "\n" << sc.dump();
    for (int c = 1; c <= 80; ++c) {
      const bool reverse = r == 24 || (field_highlighted && r == 6 && c == 24);
      // ASSERT leaves this helper at the first wrong cell, which avoids up to 2000 failures for
      // one mistake. The calling test still goes on.
      ASSERT_EQ(sc.attr(r, c), reverse ? Attribute::reverse : Attribute::normal) << "row " << r << " column " << c;
    }
  }
}

TEST(PaintMainScreen, MatchesTheLayoutCellByCell) {
  TestRun run;
  // Starts from another screen code, so that the '1' expected below must come from the painting
  // itself. The letter q is no action, which shows that painting takes the field as it finds it.
  run.state->screen.current_screen = '3';
  run.state->main_screen.action_letter = 'q';
  set_message(*run.state, banner_text);
  paint_main_screen(*run.state);
  expect_main_screen(run.screen(), 'q');
  EXPECT_EQ(run.state->screen.current_screen, '1');
  EXPECT_TRUE(run.screen().unexpected().empty());
  EXPECT_EQ(run.screen().clears(), 1);
}

TEST(PaintMainScreen, MessageLineShowsTheMessageLeftBehind) {
  TestRun run;
  set_message(*run.state, "MEMLET RECORD HAS BEEN DELETED");
  paint_main_screen(*run.state);
  EXPECT_EQ(run.screen().text(24, 15, 52), Field<52>("MEMLET RECORD HAS BEEN DELETED").str());
  EXPECT_TRUE(run.screen().all_attr(24, 1, 80, Attribute::reverse));
}

TEST(PaintDescriptionBox, BlanksTheTextAreaAndRowsBelow) {
  TestRun run;
  // The x marks every cell beforehand, so both a cell that should have been blanked and one that
  // should have been left alone can be told apart.
  for (int r = 12; r <= 25; ++r) write_at(*run.state, r, 1, std::string(80, 'x'));
  set_message(*run.state, banner_text);
  paint_description_box(*run.state);
  const auto rows = expected_main_screen('A');
  for (int r : {13, 14, 15, 16, 17, 18, 19, 20, 23, 24})
    EXPECT_EQ(run.screen().row_text(r), rows[r - 1]) << "row " << r;
  // The frame rows are written from column 14 only; rows 22 and 25 are not touched.
  for (int r : {12, 21}) EXPECT_EQ(run.screen().text(r, 14, 52), rows[r - 1].substr(13, 52)) << "row " << r;
  for (int r : {22, 25}) EXPECT_EQ(run.screen().row_text(r), std::string(80, 'x')) << "row " << r;
}

// Keys run out inside a real action: that action ran, which is all we ask.
void dispatch_until_keys_end(RunState& s) {
  // Only InputEnded is swallowed; another exception still fails the test.
  try {
    dispatch_action(s);
  } catch (const InputEnded&) {
  }
}

class ActionLetters : public ::testing::TestWithParam<char> {};

TEST_P(ActionLetters, RunAnActionWithoutComplaint) {
  TestRun run;
  run.open_memlets({});
  paint_main_screen(*run.state);
  run.console.type(std::string(1, GetParam()));
  dispatch_until_keys_end(*run.state);
  // The whole output is searched, not just the final screen, so a refusal that was painted over
  // later is found too.
  EXPECT_EQ(run.console.output().find("MUST BE"), std::string::npos);
  EXPECT_EQ(run.console.output().find("BEG YOUR PARDON"), std::string::npos);
  EXPECT_EQ(run.state->main_screen.action_letter, GetParam());
}

INSTANTIATE_TEST_SUITE_P(UpperAndLower, ActionLetters,
                         ::testing::Values('A', 'a', 'C', 'c', 'I', 'i', 'D', 'd', 'F', 'f', 'B', 'b', 'L',
                                           'l', 'P', 'p', 'E', 'e'),
                         [](const auto& info) {
                           // GoogleTest wants unique alphanumeric names. Lower case codes lie
                           // above upper case ones, so 'c' becomes Lowerc and 'C' UpperC.
                           const char c = info.param;
                           return std::string(c >= 'a' ? "Lower" : "Upper") + c;
                         });

TEST(DispatchAction, EnterAtTheFirstDispatchRunsAdd) {
  TestRun run;
  run.open_memlets({});
  paint_main_screen(*run.state);
  run.console.press(keys::enter);
  dispatch_until_keys_end(*run.state);
  EXPECT_EQ(run.state->main_screen.action_letter, 'A');
  EXPECT_EQ(run.console.output().find("MUST BE"), std::string::npos);
  EXPECT_EQ(run.screen().text(6, 24, 1), "A");
  // The add has taken the next number before anything is typed.
  EXPECT_EQ(run.state->memlet.last_memlet_number.str(), "000001");
  // The number is shown with blanks for its leading zeros: 000001 appears as five blanks and a 1.
  EXPECT_EQ(run.screen().text(6, 48, 6), "     1");
}

TEST(DispatchAction, AWrongLetterStaysAndIsRefusedAgain) {
  TestRun run;
  paint_main_screen(*run.state);
  std::vector<std::string> line24;
  std::vector<std::string> field;
  std::vector<Attribute> field_attr;
  run.console.before_read = [&](ScriptedConsole& c) {
    line24.push_back(c.screen().text(24, 15, 52));
    field.push_back(c.screen().text(6, 24, 1));
    field_attr.push_back(c.screen().attr(6, 24));
  };
  // Five keys give five entries: x is refused (entry 1), k answers and x is offered again (2),
  // Enter is refused because it accepts that x (3), k answers (4), and Esc ends.
  run.console.type("x").type("k").press(keys::enter).type("k").press(keys::esc);
  dispatch_action(*run.state);
  ASSERT_EQ(line24.size(), 5u);
  // Key 2 answers the first refusal; key 3 (Enter) re-offers x.
  EXPECT_EQ(line24[1], Field<52>(kMustBe).str());
  EXPECT_EQ(field[2], "x");
  EXPECT_EQ(field_attr[2], Attribute::reverse);
  EXPECT_EQ(line24[2], std::string(banner_text));
  EXPECT_EQ(line24[3], Field<52>(kMustBe).str());
  EXPECT_EQ(field[4], "x");
  EXPECT_EQ(run.state->main_screen.action_letter, 'E');
}

class NotAnEntryKey : public ::testing::TestWithParam<Key> {};

TEST_P(NotAnEntryKey, BegsPardonAndKeepsTheLetter) {
  TestRun run;
  // F differs from the A of a fresh state, so the test can tell a kept letter from a reset one.
  run.state->main_screen.action_letter = 'F';
  paint_main_screen(*run.state);
  std::vector<std::string> line24;
  std::vector<std::string> field;
  run.console.before_read = [&](ScriptedConsole& c) {
    line24.push_back(c.screen().text(24, 15, 52));
    field.push_back(c.screen().text(6, 24, 1));
  };
  // The z only answers the message. Were it taken as an entry, the field would not show F again at
  // the third key.
  run.console.press(GetParam()).type("z").press(keys::esc);
  dispatch_action(*run.state);
  ASSERT_EQ(line24.size(), 3u);
  EXPECT_EQ(line24[1], Field<52>(beg_your_pardon).str());
  EXPECT_EQ(line24[2], std::string(banner_text));
  EXPECT_EQ(field[2], "F");
  EXPECT_EQ(run.state->main_screen.action_letter, 'E');
}

INSTANTIATE_TEST_SUITE_P(Keys, NotAnEntryKey,
                         ::testing::Values(keys::tab, keys::up, keys::down, keys::left, keys::right, keys::f3,
                                           keys::f4, keys::ins, keys::del, keys::f2, keys::home),
                         [](const auto& info) { return key_name(info.param); });

TEST(DispatchAction, EscEndsWhateverTheFieldHolds) {
  TestRun run;
  run.state->main_screen.action_letter = 'x';
  // The A must stay unread, as Esc alone completes the dispatch.
  run.console.press(keys::esc).type("A");
  dispatch_action(*run.state);
  EXPECT_EQ(run.state->main_screen.action_letter, 'E');
  EXPECT_EQ(run.console.keys_left(), 1u);
}

TEST(DispatchAction, AcceptedLetterIsWrittenNormallyAndTheBannerReplacesOldMessage) {
  TestRun run;
  paint_main_screen(*run.state);
  show_message(*run.state, "MEMLET FILE AT END");
  // Ending with e reads no further key and leaves the screen as the acceptance left it.
  run.console.type("e");
  dispatch_action(*run.state);
  EXPECT_EQ(run.screen().text(6, 24, 1), "e");
  EXPECT_EQ(run.screen().attr(6, 24), Attribute::normal);
  EXPECT_EQ(run.screen().text(24, 15, 52), std::string(banner_text));
}

TEST(DispatchAction, F1ShowsHelpThenTheMainScreenAndHighlightsAgain) {
  TestRun run;
  TempDir::write_file("GOMEMLET.HLP", "HELP LINE ONE\r\n");
  run.state->main_screen.action_letter = 'C';
  paint_main_screen(*run.state);
  std::vector<std::string> row2;
  std::vector<Attribute> field_attr;
  run.console.before_read = [&](ScriptedConsole& c) {
    row2.push_back(c.screen().text(2, 2, 13));
    field_attr.push_back(c.screen().attr(6, 24));
  };
  // F1 opens the help, Enter leaves its only page, and Esc is read back on the main screen, so
  // entry 1 shows the help text and entry 2 the field again.
  run.console.press(keys::f1).press(keys::enter).press(keys::esc);
  dispatch_action(*run.state);
  ASSERT_EQ(row2.size(), 3u);
  EXPECT_EQ(row2[1], "HELP LINE ONE");
  // Esc changes the stored letter to E without rewriting the field, so the screen still shows a
  // highlighted C.
  expect_main_screen(run.screen(), 'C', true);
  EXPECT_EQ(field_attr[2], Attribute::reverse);
  EXPECT_EQ(run.state->main_screen.action_letter, 'E');
}

TEST(RunMainScreen, PaintsOnceAndEndsOnLowerCaseE) {
  TestRun run;
  set_message(*run.state, banner_text);
  // Enter answers the refusal of x, and the second Enter the one of Tab. Neither refusal may
  // repaint the screen, hence the single clear, and the A is left because e ends the loop.
  run.console.type("x").press(keys::enter).press(keys::tab).press(keys::enter).type("e").type("A");
  run_main_screen(*run.state);
  EXPECT_EQ(run.screen().clears(), 1);
  EXPECT_EQ(run.state->main_screen.action_letter, 'e');
  EXPECT_EQ(run.console.keys_left(), 1u);
}

}  // namespace
}  // namespace gm::test
