/*
 * Runs the help viewer against a scripted console and checks how it turns pages, how it is left
 * and how the lines of GOMEMLET.HLP come out on the screen. The fixture hooks the console so that
 * a copy of the screen is kept before a key is read, which makes the number of copies the number
 * of keys the viewer used. A typical test writes the help file, hands its keys to show, compares
 * the kept screens and then checks that the main screen is back. The last tests hold the shipped
 * help text to the same page rules.
 */
#include "ui/help_viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/main_screen.h"
#include "listing/list_things_to_do.h"
#include "purge/purge.h"
#include "ui/screen_owner.h"
#include "ui/terminal.h"
#include "support/test_run.h"
#include "screen_text.h"
#include "support/test_names.h"

namespace gm::test {
namespace {

// Both ends are included: 1 to 22 gives 22 lines, each closed with CR LF.
std::string numbered_lines(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += "LINE " + std::to_string(i) + "\r\n";
  return out;
}

// What the screen showed at each key the viewer waited for.
struct Wait {
  // Counted from 0, so screen row 10 is rows[9].
  std::vector<std::string> rows;  // rows 1 to 24
  int cursor_row;
  int cursor_column;
};

class HelpViewerTest : public ::testing::Test {
 protected:
  // The hook runs before the key is taken, so a copy shows what the user would see while the
  // viewer waits.
  void SetUp() override {
    run.console.before_read = [this](ScriptedConsole& c) {
      Wait w;
      for (int r = 1; r <= 24; ++r) w.rows.push_back(c.screen().row_text(r));
      w.cursor_row = c.screen().cursor_row();
      w.cursor_column = c.screen().cursor_column();
      waits.push_back(w);
    };
  }
  // Shows help from the main screen; extra keys are left for the caller.
  void show(const std::vector<Key>& keys) {
    for (Key k : keys) run.console.press(k);
    run.console.type("#");  // a key that help must not read
    // The banner goes in before the main screen is painted, because expect_back_on_main_screen
    // looks for it in row 24 after help.
    set_message(*run.state, banner_text);
    paint_main_screen(*run.state);
    show_help(*run.state);
  }
  // Takes the screen row counted from 1 and the wait counted from 0. A row holds one byte per
  // cell, so dropping the first byte and keeping 78 leaves out both sides of the frame. A wait
  // that never came makes at() throw instead of reading past the vector.
  std::string text_row(std::size_t wait, int row) const { return waits.at(wait).rows.at(row - 1).substr(1, 78); }
  // Brings the text to the full 78 columns, so a comparison also proves that nothing is left over
  // behind it.
  std::string help_line(const std::string& text) const { return Field<78>(text).str(); }
  // Row 23, column 79 is the last cell inside the frame. The viewer puts the cursor there when it
  // waits at a full page or a page break, but not at the end of the file.
  void expect_at_page_end(std::size_t wait) const {
    EXPECT_EQ(waits.at(wait).cursor_row, 23);
    EXPECT_EQ(waits.at(wait).cursor_column, 79);
  }
  // Fits only after show: the one key left must be the # typed there, which proves that help used
  // exactly the keys meant for it.
  void expect_back_on_main_screen() {
    EXPECT_EQ(run.screen().row_text(1), main_row_1());
    EXPECT_EQ(run.state->screen.current_screen, '1');
    EXPECT_EQ(run.console.keys_left(), 1u);
    EXPECT_EQ(run.screen().text(24, 15, 52), std::string(banner_text));
  }
  static std::string main_row_1() {
    // The parts add up to the screen width: 1 + 9 + 60 + 9 + 1 = 80 cells, once cp437 has turned
    // each box character into a single byte.
    return cp437("╔" + repeat("═", 9) + "   THINGS TO DO    --   SELECT ONE OF THE FOLLOWING ACTIONS " +
                 repeat("═", 9) + "╗");
  }

  TestRun run;
  std::vector<Wait> waits;
};

TEST_F(HelpViewerTest, FrameIsDrawnCellByCell) {
  paint_help_box(*run.state);
  const ScreenModel& sc = run.screen();
  EXPECT_EQ(sc.row_text(1), cp437("╔" + repeat("═", 24) + " ESC=ESCAPE  ENTER=MORE HELP " + repeat("═", 25) + "╗"));
  // Rows 2 to 23 are the 22 text rows that set the page length in the tests below.
  for (int r = 2; r <= 23; ++r) EXPECT_EQ(sc.row_text(r), cp437("║" + std::string(78, ' ') + "║")) << r;
  EXPECT_EQ(sc.row_text(24), cp437("╚" + repeat("═", 78) + "╝"));
  EXPECT_TRUE(sc.all_attr(24, 1, 80, Attribute::normal));
  for (int r = 1; r <= 23; ++r) EXPECT_TRUE(sc.all_attr(r, 1, 80, Attribute::normal)) << r;
  EXPECT_EQ(run.state->screen.message_text.str(), std::string(banner_text));
  EXPECT_TRUE(sc.unexpected().empty());
}

TEST_F(HelpViewerTest, TwentyTwoLinesFillOnePageThenOneKeyReturns) {
  TempDir::write_file("GOMEMLET.HLP", numbered_lines(1, 22));
  show({keys::enter});
  ASSERT_EQ(waits.size(), 1u);
  for (int i = 1; i <= 22; ++i) EXPECT_EQ(text_row(0, i + 1), help_line("LINE " + std::to_string(i)));
  expect_back_on_main_screen();
}

TEST_F(HelpViewerTest, TheTwentyThirdLineStartsAFreshPage) {
  TempDir::write_file("GOMEMLET.HLP", numbered_lines(1, 23));
  show({Key::character('n'), keys::enter});
  ASSERT_EQ(waits.size(), 2u);
  expect_at_page_end(0);
  EXPECT_EQ(text_row(0, 23), help_line("LINE 22"));
  EXPECT_EQ(text_row(1, 2), help_line("LINE 23"));
  for (int r = 3; r <= 23; ++r) EXPECT_EQ(text_row(1, r), std::string(78, ' ')) << r;
  expect_back_on_main_screen();
}

// The full page is noticed before the line is examined. The break is the 23rd line, so it first
// causes the page-full wait, then its own wait on the fresh, empty page; the third wait is the end
// of the file after AFTER.
TEST_F(HelpViewerTest, APageBreakAfterAFullPageWaitsTwice) {
  TempDir::write_file("GOMEMLET.HLP", numbered_lines(1, 22) + "\\\r\nAFTER\r\n");
  show({keys::enter, keys::enter, keys::enter});
  ASSERT_EQ(waits.size(), 3u);
  expect_at_page_end(0);
  EXPECT_EQ(text_row(0, 23), help_line("LINE 22"));
  expect_at_page_end(1);
  for (int r = 2; r <= 23; ++r) EXPECT_EQ(text_row(1, r), std::string(78, ' ')) << r;
  EXPECT_EQ(text_row(2, 2), help_line("AFTER"));
  expect_back_on_main_screen();
}

TEST_F(HelpViewerTest, PageBreakLinesAreNotShownAndEveryPageStartsAtRowTwo) {
  // Only the first character makes a page break; the words behind the backslash are dropped with
  // it.
  TempDir::write_file("GOMEMLET.HLP", "ONE\r\n\\ not shown\r\nTWO\r\nTHREE\r\n\\\r\n");
  show({keys::enter, keys::enter, keys::enter});
  ASSERT_EQ(waits.size(), 3u);
  EXPECT_EQ(text_row(0, 2), help_line("ONE"));
  EXPECT_EQ(text_row(0, 3), std::string(78, ' '));
  expect_at_page_end(0);
  EXPECT_EQ(text_row(1, 2), help_line("TWO"));
  EXPECT_EQ(text_row(1, 3), help_line("THREE"));
  expect_at_page_end(1);
  // After the last break only the end-of-file wait, on an empty page.
  EXPECT_EQ(text_row(2, 2), std::string(78, ' '));
  expect_back_on_main_screen();
}

// A file that exists but holds nothing gives no message, unlike a missing one, yet still waits
// once so that the frame can be seen.
TEST_F(HelpViewerTest, AnEmptyFileShowsTheEmptyFrameForOneKey) {
  TempDir::write_file("GOMEMLET.HLP", "");
  show({keys::esc});
  ASSERT_EQ(waits.size(), 1u);
  for (int r = 2; r <= 23; ++r) EXPECT_EQ(text_row(0, r), std::string(78, ' '));
  expect_back_on_main_screen();
}

// The wait at the end of the file is not moved to the page corner: the
// cursor stays where the last line or the frame left it.
struct EndOfFileCursor {
  const char* content;
  // Also the number of Enter keys typed, so a wait too many would eat the # and a wait too few
  // would leave an Enter behind.
  std::size_t waits;
  int row;
  // Text starts in column 2, so after 78 characters the cursor stands in column 80. The bottom
  // frame row fills all 80 columns and leaves it there too.
  int column;
};

// Google Test finds this by argument lookup and uses it to print the parameter; without it the raw
// bytes of the struct would be shown.
void PrintTo(const EndOfFileCursor& c, std::ostream* os) {
  *os << "content=" << ::testing::PrintToString(c.content);
}

class HelpEndOfFileCursor : public HelpViewerTest, public ::testing::WithParamInterface<EndOfFileCursor> {};

TEST_P(HelpEndOfFileCursor, StaysWhereTheLastOutputLeftIt) {
  TempDir::write_file("GOMEMLET.HLP", GetParam().content);
  show(std::vector<Key>(GetParam().waits, keys::enter));
  ASSERT_EQ(waits.size(), GetParam().waits);
  EXPECT_EQ(waits.back().cursor_row, GetParam().row);
  EXPECT_EQ(waits.back().cursor_column, GetParam().column);
  expect_back_on_main_screen();
}

INSTANTIATE_TEST_SUITE_P(
    Files, HelpEndOfFileCursor,
    ::testing::Values(EndOfFileCursor{"ONE\r\nTWO\r\n", 1, 3, 80},   // behind the 78 characters of row 3
                      EndOfFileCursor{"", 1, 24, 80},               // behind the frame's bottom row
                      EndOfFileCursor{"ONE\r\n\\\r\n", 2, 24, 80}),  // a fresh frame after the break
    [](const auto& info) {
      // The names follow the order of the values above. Another value needs its own case, since a
      // second LineThenPageBreak would break the rule that test names in a suite are unique.
      switch (info.index) {
        case 0: return std::string("TwoLines");
        case 1: return std::string("EmptyFile");
        default: return std::string("LineThenPageBreak");
      }
    });

TEST_F(HelpViewerTest, AMissingFileIsReportedInsideTheFrame) {
  show({Key::character('q')});
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(waits[0].rows[9].substr(2, 48), "GOMEMLET.HLP MISSING OR NOT IN CURRENT DIRECTORY");
  EXPECT_EQ(waits[0].rows[10].substr(2, 24), "RESTORE FROM BACKUP DISK");
  EXPECT_EQ(waits[0].rows[0], cp437("╔" + repeat("═", 24) + " ESC=ESCAPE  ENTER=MORE HELP " + repeat("═", 25) + "╗"));
  expect_back_on_main_screen();
}

// On Linux a directory can be opened read-only without an error, so a successful open alone does
// not make a help file.
TEST_F(HelpViewerTest, AHelpFileThatIsADirectoryCountsAsMissing) {
  std::filesystem::create_directory("GOMEMLET.HLP");
  show({keys::enter});
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(waits[0].rows[9].substr(2, 12), "GOMEMLET.HLP");
  expect_back_on_main_screen();
}

TEST_F(HelpViewerTest, EscAtAPageEndReturnsAtOnce) {
  TempDir::write_file("GOMEMLET.HLP", numbered_lines(1, 60));
  show({keys::esc});
  ASSERT_EQ(waits.size(), 1u);
  expect_at_page_end(0);
  expect_back_on_main_screen();
}

TEST_F(HelpViewerTest, EscAtAPageBreakReturnsAtOnce) {
  TempDir::write_file("GOMEMLET.HLP", "ONE\r\n\\\r\nTWO\r\n");
  show({keys::esc});
  ASSERT_EQ(waits.size(), 1u);
  expect_back_on_main_screen();
}

TEST_F(HelpViewerTest, OtherKeysAtAPageEndAllTurnThePage) {
  TempDir::write_file("GOMEMLET.HLP", numbered_lines(1, 22 * 4 + 1));
  show({Key::character('x'), keys::tab, keys::f1, keys::enter, keys::esc});
  ASSERT_EQ(waits.size(), 5u);
  EXPECT_EQ(text_row(3, 2), help_line("LINE 67"));
  EXPECT_EQ(text_row(4, 2), help_line("LINE 89"));
  expect_back_on_main_screen();
}

TEST_F(HelpViewerTest, F1AgainStartsFromTheFirstLine) {
  TempDir::write_file("GOMEMLET.HLP", numbered_lines(1, 30));
  run.console.press(keys::enter).press(keys::esc).press(keys::esc);
  paint_main_screen(*run.state);
  show_help(*run.state);
  show_help(*run.state);
  ASSERT_EQ(waits.size(), 3u);
  EXPECT_EQ(text_row(1, 2), help_line("LINE 23"));
  EXPECT_EQ(text_row(2, 2), help_line("LINE 1"));
}

TEST_F(HelpViewerTest, LinesAreReadAsEightyCharactersAndShownAsSeventyEight) {
  std::string content = std::string(100000, 'w') + "\r\n";  // one very long line
  // A fills one column and the tab moves on to column 8, so seven blanks stand before B. The
  // literal is split because C would otherwise be read as a further hex digit of \x07.
  content += "A\tB\x07" "C\x1b[2J\r\n";                     // a tab and control bytes
  // The length is given because the zero byte would end the string early: 4 + 1 + 4 + 2 = 11.
  content += std::string("ZERO\0BYTE\r\n", 11);
  // LF alone and CR alone each end a line. Code 26 ends the file, but LAST, which stands before it
  // in the same line, is still shown.
  content += "LF ONLY\nCR ONLY\rLAST" "\x1a" "NEVER SHOWN\r\n";
  TempDir::write_file("GOMEMLET.HLP", content);
  show({keys::enter});
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(waits[0].rows[1], cp437("║") + std::string(78, 'w') + cp437("║"));
  EXPECT_EQ(text_row(0, 3), help_line("A       B C [2J"));
  EXPECT_EQ(text_row(0, 4), help_line("ZERO BYTE"));
  EXPECT_EQ(text_row(0, 5), help_line("LF ONLY"));
  EXPECT_EQ(text_row(0, 6), help_line("CR ONLY"));
  EXPECT_EQ(text_row(0, 7), help_line("LAST"));
  EXPECT_EQ(text_row(0, 8), std::string(78, ' '));
  // The escape byte must have become a blank; sent as it is, it would form ESC [2J and clear the
  // screen.
  EXPECT_TRUE(run.screen().unexpected().empty());
}

// The help file is UTF-8 (or plain ASCII); a line written in code page 437
// still shows right, and the 78 columns are counted in characters.
TEST_F(HelpViewerTest, Utf8AndCodePage437LinesShowTheirCharacters) {
  std::string content = "Caf\xC3\xA9 \xC3\xBC\xC3\x9F\xC3\xB1\xC3\x84 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\r\n";
  // These bytes must come out one by one. CD BB would also be a two-byte UTF-8 sequence, for
  // U+037B, which code page 437 does not have; the expected row still shows a character for each
  // byte.
  content += "Caf\x82 M\x81ller \xC9\xCD\xBB\r\n";  // code page 437, as a DOS editor wrote it
  // That is 240 bytes for 80 characters. Were the width counted in bytes, the row would end after
  // 26 of them.
  for (int i = 0; i < 80; ++i) content += "\xE2\x94\x80";  // 80 of "─"
  content += "\r\n";
  // The two bytes of é count as one column, so the tab leaves seven blanks and X stands in the
  // ninth.
  content += "\xC3\xA9\tX\r\n";
  TempDir::write_file("GOMEMLET.HLP", content);
  show({keys::enter});
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(text_row(0, 2), help_line(cp437("Café üßñÄ ╔═╗")));
  EXPECT_EQ(text_row(0, 3), help_line(cp437("Café Müller ╔═╗")));
  EXPECT_EQ(waits[0].rows[3], cp437("║" + repeat("─", 78) + "║"));
  EXPECT_EQ(text_row(0, 5), help_line(cp437("é       X")));
}

TEST_F(HelpViewerTest, ColumnsSeventyNineAndEightyAreNeverShown) {
  TempDir::write_file("GOMEMLET.HLP", std::string(78, '.') + "XY\r\n");
  show({keys::enter});
  EXPECT_EQ(waits.at(0).rows[1], cp437("║") + std::string(78, '.') + cp437("║"));
}

TEST_F(HelpViewerTest, HelpRowsAreAddressedWithThreeDigits) {
  TempDir::write_file("GOMEMLET.HLP", "ONE\r\nTWO\r\n");
  show({keys::enter});
  // The raw output is searched because the screen rows would not tell how many digits the cursor
  // address had.
  EXPECT_NE(run.console.output().find("\x1b[002;002HONE"), std::string::npos);
  EXPECT_NE(run.console.output().find("\x1b[003;002HTWO"), std::string::npos);
}

TEST_F(HelpViewerTest, TheMainScreenComesBackWithTheCurrentMemlet) {
  TempDir::write_file("GOMEMLET.HLP", "ONE\r\n");
  const std::string stored = memlet_bytes({"000012", "09:05", "MON2", "^^15^^", "DENTIST AT NINE"});
  // The memlet is loaded straight into the state, with no memlet file involved, so the repaint
  // after help has only this to draw from.
  run.state->memlet.current_memlet.load(stored);
  show({keys::enter});
  EXPECT_EQ(run.screen().text(8, 41, 4), "MON2");
  EXPECT_EQ(run.screen().text(13, 15, 15), "DENTIST AT NINE");
  EXPECT_EQ(run.state->memlet.description_buffer.str().substr(0, 15), "DENTIST AT NINE");
  expect_back_on_main_screen();
}

TEST_F(HelpViewerTest, FromTheListingRequestThatScreenIsRepainted) {
  TempDir::write_file("GOMEMLET.HLP", "ONE\r\n");
  run.console.press(keys::enter);
  // The owner must stay in scope during show_help, which is given no repaint function here. The
  // test does not paint the request screen itself, so the text in row 9 has to come through the
  // owner.
  const ScreenOwner listing(*run.state, '2', [&] { paint_listing_request(*run.state); });
  show_help(*run.state);
  EXPECT_NE(run.screen().row_text(9).find("PRODUCE LISTING OF THINGS TO DO BY DAY"), std::string::npos)
      << run.screen().dump();
  EXPECT_NE(run.screen().row_text(1), main_row_1());
}

TEST_F(HelpViewerTest, FromThePurgeRequestThatScreenIsRepainted) {
  TempDir::write_file("GOMEMLET.HLP", "ONE\r\n");
  run.console.press(keys::enter);
  const ScreenOwner purge(*run.state, '3', [&] { paint_purge_screen(*run.state); });
  show_help(*run.state);
  EXPECT_NE(run.screen().row_text(9).find("PURGE MEMLET FILE OF OLD DATES"), std::string::npos)
      << run.screen().dump();
  // Help must also leave the screen code of its caller in place, not only the picture.
  EXPECT_EQ(run.state->screen.current_screen, '3');
}

// The viewer knows no screen: it gives back whatever its caller hands it,
// once, after the help is left.
TEST_F(HelpViewerTest, GivesTheScreenBackThroughTheFunctionItIsHanded) {
  TempDir::write_file("GOMEMLET.HLP", "ONE\r\n");
  run.console.press(keys::enter);
  run.console.type("#");
  int repaints = 0;
  show_help(*run.state, [&] {
    ++repaints;
    write_at(*run.state, 1, 1, "HANDED");
  });
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(run.screen().text(1, 1, 6), "HANDED") << run.screen().dump();
  EXPECT_EQ(run.console.keys_left(), 1u);
}

// The help text that ships with the program.
TEST(ShippedHelpText, KeepsToThePageRules) {
  const std::string text = shipped_help();
  ASSERT_FALSE(text.empty());
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t cr = text.find("\r\n", start);
    // This has to stop the test: with npos, cr + 2 wraps round to 1 and the loop would never end.
    ASSERT_NE(cr, std::string::npos) << "every line ends with CR LF";
    lines.push_back(text.substr(start, cr - start));
    start = cr + 2;
  }
  int on_page = 0;
  int pages = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // With plain ASCII and no tabs, the byte count of a line is its width in columns, which the
    // check against 78 relies on.
    for (char ch : line) ASSERT_TRUE(ch >= 32 && ch < 127) << "line " << i + 1 << " is not plain ASCII";
    if (!line.empty() && line[0] == '\\') {
      ++pages;
      on_page = 0;
      continue;
    }
    EXPECT_LE(line.size(), 78u) << "line " << i + 1;
    // Exactly 22 lines before a break pass here, although the viewer would then wait twice; the
    // paging test at the end notices that case.
    EXPECT_LE(++on_page, 22) << "page " << pages + 1 << " is too long";
  }
  EXPECT_NE(lines.back().substr(0, 1), "\\") << "a page break at the end shows an empty frame";
  // Breaks are counted, and the last line is not one, so five breaks mean at least six pages.
  EXPECT_GE(pages, 5);
}

TEST(ShippedHelpText, ExplainsTheRecurringExamplesAndTheEditorKeys) {
  const std::string text = shipped_help();
  // A missing text is named and the loop goes on, so one run reports everything the help lacks.
  for (const char* needed : {"12/25/^^", "FRI^", "^^/13/^^", "TUE2", "^^/^^/^^", "F3", "F4", "ESC", "INS",
                             "DEL", "PURGE", "LIST", "<P>RINTER OR <S>CREEN"})
    EXPECT_NE(text.find(needed), std::string::npos) << needed;
}

TEST(ShippedHelpText, PagesThroughWithoutAnOverfullPage) {
  TestRun run;
  TempDir::write_file("GOMEMLET.HLP", shipped_help());
  int waits = 0;
  run.console.before_read = [&](ScriptedConsole&) { ++waits; };
  // More Enters than needed are typed on purpose; the waits are counted by the hook, not by the
  // keys left. With 40 or more page breaks the number would have to grow.
  run.console.press(keys::enter, 40);
  show_help(*run.state);
  const std::string text = shipped_help();
  int breaks = 0;
  // Counts lines holding a backslash alone. The search moves on by one character only, because two
  // breaks in a row share the CR LF between them.
  for (std::size_t p = text.find("\r\n\\\r\n"); p != std::string::npos; p = text.find("\r\n\\\r\n", p + 1)) ++breaks;
  // One wait per page break and one at the end: no page-full wait came.
  EXPECT_EQ(waits, breaks + 1);
}

}  // namespace
}  // namespace gm::test
