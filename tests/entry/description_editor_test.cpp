#include "entry/description_editor.h"

#include <gtest/gtest.h>

#include "entry_script.h"
#include "support/test_names.h"
#include "support/test_run.h"
#include "ui/help_viewer.h"

namespace gm::test {
namespace {

constexpr int F3 = 61, F4 = 62, DOWN = 80, RIGHT = 77, ESC = 27;

// What the screen held when a key was read.
struct Read {
  int row;
  int column;
  ScreenModel screen;
};

class EditorTest : public ::testing::Test {
 protected:
  // The buffer as the record display leaves it, the eight lines drawn, and
  // line 1 highlighted at (13, 15), as the add and change actions start it.
  void start(std::string_view text, bool draw = true) {
    buffer().assign(text);
    if (!draw) return;
    RunState& s = *run.state;
    for (int line = 1; line <= 8; ++line) write_at(s, 12 + line, 15, line_of(line));
    move_cursor(s, 13, 15);
    set_attribute(s, Attribute::reverse);
    write_text(s, line_of(1));
    set_attribute(s, Attribute::normal);
  }

  int edit(const std::vector<Key>& keys) {
    queue(run.console, keys);
    run.console.before_read = [this](ScriptedConsole& c) {
      reads.push_back({c.screen().cursor_row(), c.screen().cursor_column(), c.screen()});
    };
    return edit_description(*run.state);
  }

  Field<400>& buffer() { return run.state->memlet.description_buffer; }
  std::string line_of(int line) { return buffer().str().substr(static_cast<std::size_t>(50 * (line - 1)), 50); }
  ScreenModel& screen() { return run.screen(); }

  // The lines of the buffer are the lines on the screen.
  void expect_screen_shows_buffer(const ScreenModel& m) {
    for (int line = 1; line <= 8; ++line) EXPECT_EQ(m.text(12 + line, 15, 50), line_of(line)) << "line " << line;
  }
  // Exactly the given line (0 for none) is shown highlighted; characters
  // echoed or moved into it are normal, so its last column tells.
  static void expect_highlight(const ScreenModel& m, int line) {
    for (int l = 1; l <= 8; ++l) {
      if (l == line)
        EXPECT_TRUE(m.all_attr(12 + l, 64, 1, Attribute::reverse)) << "line " << l;
      else
        EXPECT_TRUE(m.all_attr(12 + l, 15, 50, Attribute::normal)) << "line " << l;
    }
  }

  TestRun run;
  std::vector<Read> reads;
};

std::string rep(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

TEST_F(EditorTest, TypingOverwritesFromPositionOneAndF3EndsWithTheLineNormal) {
  start("old text on line one");
  EXPECT_EQ(edit(script({"New", keys::f3})), F3);
  EXPECT_EQ(line_of(1), "New text on line one" + rep(' ', 30));
  ASSERT_EQ(reads.size(), 4u);
  EXPECT_EQ(reads[0].row, 13);
  EXPECT_EQ(reads[0].column, 15);
  EXPECT_EQ(reads[3].column, 18);
  expect_highlight(reads[3].screen, 1);
  expect_highlight(screen(), 0);
  // The editor addresses its cursor with three-digit rows and columns.
  EXPECT_NE(run.console.output().find("\x1b[013;015H"), std::string::npos);
  EXPECT_NE(run.console.output().find("\x1b[013;018H"), std::string::npos);
}

TEST_F(EditorTest, FiftyCharactersWithoutSpaceMoveToNextLineWithoutWrap) {
  start("");
  EXPECT_EQ(edit(script({rep('a', 50).c_str(), "x", keys::f3})), F3);
  EXPECT_EQ(line_of(1), rep('a', 50));
  EXPECT_EQ(line_of(2), "x" + rep(' ', 49));
  const Read& at_x = reads[50];
  EXPECT_EQ(at_x.row, 14);
  EXPECT_EQ(at_x.column, 15);
  expect_highlight(at_x.screen, 2);
  EXPECT_EQ(at_x.screen.text(13, 15, 50), rep('a', 50));
  expect_screen_shows_buffer(screen());
}

TEST_F(EditorTest, WordCrossingTheLineEndMovesToTheNextLine) {
  start("");
  const std::string first = rep('a', 44) + " wrap";  // 49 characters, then "ped" crosses
  EXPECT_EQ(edit(script({first.c_str(), "ped", keys::f3})), F3);
  EXPECT_EQ(line_of(1), rep('a', 44) + rep(' ', 6));
  EXPECT_EQ(line_of(2), "wrapped" + rep(' ', 43));
  // The cursor went on just after the moved word.
  const Read& after_wrap = reads[50];
  EXPECT_EQ(after_wrap.row, 14);
  EXPECT_EQ(after_wrap.column, 20);
  EXPECT_EQ(after_wrap.screen.text(13, 15, 50), rep('a', 44) + rep(' ', 6));
  EXPECT_EQ(after_wrap.screen.text(14, 15, 5), "wrapp");
  expect_highlight(after_wrap.screen, 2);
  expect_screen_shows_buffer(screen());
}

TEST_F(EditorTest, WrappedWordOverwritesWhatTheNextLineHeld) {
  start(rep(' ', 50) + "0123456789");
  const std::string text = rep('a', 44) + " words";
  EXPECT_EQ(edit(script({text.c_str(), keys::f3})), F3);
  EXPECT_EQ(line_of(1), rep('a', 44) + rep(' ', 6));
  EXPECT_EQ(line_of(2), "words56789" + rep(' ', 40));
  expect_screen_shows_buffer(screen());
}

struct EndCase {
  const char* name;
  char last;            // the character typed in column 64
  std::string line1;    // line 1 afterwards
  std::string line2;    // line 2 afterwards
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class LineEndTest : public EditorTest, public ::testing::WithParamInterface<EndCase> {};

// Line 1 is "aaa...a word" with the last character typed in column 64, then Z.
TEST_P(LineEndTest, WrapsOnlyAWordCutByTheLineEnd) {
  const EndCase& c = GetParam();
  start("");
  const std::string text = rep('a', 44) + " word" + std::string(1, c.last) + "Z";
  EXPECT_EQ(edit(script({text.c_str(), keys::f3})), F3);
  EXPECT_EQ(line_of(1), c.line1);
  EXPECT_EQ(line_of(2), c.line2 + rep(' ', 50 - static_cast<int>(c.line2.size())));
  expect_screen_shows_buffer(screen());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineEndTest,
    ::testing::Values(EndCase{"Letter", 'x', rep('a', 44) + rep(' ', 6), "wordxZ"},
                      EndCase{"Space", ' ', rep('a', 44) + " word ", "Z"},
                      EndCase{"FullStop", '.', rep('a', 44) + " word.", "Z"},
                      EndCase{"Hyphen", '-', rep('a', 44) + " word-", "Z"}),
    [](const auto& info) { return info.param.name; });

TEST_F(EditorTest, SpaceOnlyInTheFirstColumnIsNoBreak) {
  start("");
  const std::string text = " " + rep('b', 49) + "Z";
  EXPECT_EQ(edit(script({text.c_str(), keys::f3})), F3);
  EXPECT_EQ(line_of(1), " " + rep('b', 49));
  EXPECT_EQ(line_of(2), "Z" + rep(' ', 49));
}

TEST_F(EditorTest, SpaceInSecondColumnMovesTheLongestWord) {
  start("");
  const std::string text = "b " + rep('c', 48) + "Z";
  EXPECT_EQ(edit(script({text.c_str(), keys::f3})), F3);
  EXPECT_EQ(line_of(1), "b" + rep(' ', 49));
  EXPECT_EQ(line_of(2), rep('c', 48) + "Z ");
  EXPECT_EQ(reads.back().column, 64);  // after 48 moved and Z typed
}

class AdvanceAtLineEndTest : public EditorTest, public ::testing::WithParamInterface<Key> {};

// Moving over the line end with an advancing key wraps the word standing
// there over what the next line held.
TEST_P(AdvanceAtLineEndTest, MovesTheWordAtTheLineEnd) {
  start(rep('a', 44) + " words" + "0123456789ABCDEF");
  std::vector<Key> keys(49, keys::right);
  keys.push_back(GetParam());
  keys.push_back(keys::f3);
  EXPECT_EQ(edit(keys), F3);
  EXPECT_EQ(line_of(1), rep('a', 44) + rep(' ', 6));
  EXPECT_EQ(line_of(2), "words" + std::string("56789ABCDEF") + rep(' ', 34));
  const Read& last = reads.back();
  EXPECT_EQ(last.row, 14);
  EXPECT_EQ(last.column, 20);
  EXPECT_EQ(last.screen.text(13, 60, 5), "     ");
  EXPECT_EQ(last.screen.text(14, 15, 5), "words");
  expect_highlight(last.screen, 2);
}

INSTANTIATE_TEST_SUITE_P(Keys, AdvanceAtLineEndTest,
                         ::testing::Values(keys::right, keys::enter, keys::tab, keys::home, keys::f2),
                         [](const auto& info) { return "Scan" + std::to_string(info.param.code); });

// The exact writes of a line change with a wrap: the line left in normal
// video, the new line highlighted, then for each moved character a space at
// its old place and the character at the cursor, in normal video.
TEST_F(EditorTest, LineChangeWritesTheLinesThenEachMovedCharacter) {
  start(rep(' ', 50) + "0123456789");
  const std::string line1 = rep('a', 47) + " xy";  // "xy" in columns 63 and 64
  queue(run.console, script({line1.c_str(), keys::f3}));
  // Capture from the read of the character typed in column 64.
  int reads_seen = 0;
  run.console.before_read = [&](ScriptedConsole& c) {
    if (++reads_seen == 50) c.clear_output();
  };
  ASSERT_EQ(edit_description(*run.state), F3);
  const std::string expected = "y" + std::string("\x1b[013;015H") + line1 + "\x1b[014;015H\x1b[0;7m" +
                               "0123456789" + rep(' ', 40) + "\x1b[0m" +
                               "\x1b[013;063H \x1b[014;015Hx\x1b[013;064H \x1b[014;016Hy" +
                               "\x1b[014;017H";  // where the next character is read
  ASSERT_GE(run.console.output().size(), expected.size());
  EXPECT_EQ(run.console.output().substr(0, expected.size()), expected);
  EXPECT_EQ(line_of(1), rep('a', 47) + "   ");
  EXPECT_EQ(line_of(2), "xy23456789" + rep(' ', 40));
}

TEST_F(EditorTest, MovedCharactersStandInNormalVideoInsideTheHighlightedLine) {
  start("");
  const std::string text = rep('a', 44) + " wrapp";
  EXPECT_EQ(edit(script({text.c_str(), keys::f3})), F3);
  const ScreenModel& at_next = reads.back().screen;  // when F3 was read
  EXPECT_EQ(at_next.text(14, 15, 5), "wrapp");
  EXPECT_TRUE(at_next.all_attr(14, 15, 5, Attribute::normal));
  EXPECT_TRUE(at_next.all_attr(14, 20, 45, Attribute::reverse));
  EXPECT_TRUE(at_next.all_attr(13, 15, 50, Attribute::normal));
}

// F4 writes the cursor's line once in normal video as it stands, then each
// line from there to line 8 once it is blanked; nothing above is written.
TEST_F(EditorTest, F4WritesExactlyTheBlankedLinesFromTheCursorsLine) {
  start(rep('x', 400));
  std::vector<Key> keys{keys::down, keys::down, keys::right, keys::right, keys::f4};
  queue(run.console, keys);
  int reads_seen = 0;
  run.console.before_read = [&](ScriptedConsole& c) {
    if (++reads_seen == 5) c.clear_output();
  };
  ASSERT_EQ(edit_description(*run.state), F4);
  std::string expected = "\x1b[015;015H" + rep('x', 50);
  expected += "\x1b[015;015H" + rep('x', 2) + rep(' ', 48);
  for (int row = 16; row <= 20; ++row) expected += "\x1b[0" + std::to_string(row) + ";015H" + rep(' ', 50);
  EXPECT_EQ(run.console.output(), expected);
}

struct EndKeyCase {
  const char* name;
  Key key;
  int code;
};

void PrintTo(const EndKeyCase& c, std::ostream* os) { *os << c.name; }

class EndKeyTest : public EditorTest, public ::testing::WithParamInterface<EndKeyCase> {};

// Esc and F3 write the cursor's line in normal video and nothing else.
TEST_P(EndKeyTest, WritesTheCurrentLineInNormalVideoOnly) {
  start(rep('m', 120));
  queue(run.console, {keys::down, GetParam().key});
  int reads_seen = 0;
  run.console.before_read = [&](ScriptedConsole& c) {
    if (++reads_seen == 2) c.clear_output();
  };
  ASSERT_EQ(edit_description(*run.state), GetParam().code);
  EXPECT_EQ(run.console.output(), "\x1b[014;015H" + rep('m', 50));
  expect_highlight(screen(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, EndKeyTest,
                         ::testing::Values(EndKeyCase{"Esc", keys::esc, ESC}, EndKeyCase{"F3", keys::f3, F3}),
                         [](const auto& info) { return info.param.name; });

TEST_F(EditorTest, LeftAtPositionOneStaysPut) {
  start("abc");
  EXPECT_EQ(edit(script({keys::left, "X", keys::f3})), F3);
  EXPECT_EQ(line_of(1), "Xbc" + rep(' ', 47));
  EXPECT_EQ(reads[1].row, 13);
  EXPECT_EQ(reads[1].column, 15);
}

TEST_F(EditorTest, LeftMovesBackOneColumn) {
  start("abc");
  EXPECT_EQ(edit(script({"xy", keys::left, "Z", keys::f3})), F3);
  EXPECT_EQ(line_of(1), "xZc" + rep(' ', 47));
}

TEST_F(EditorTest, LeftAtFirstColumnGoesToTheEndOfTheLineAbove) {
  start(rep('p', 49));  // no space to break at: Q stays where it is typed
  EXPECT_EQ(edit(script({keys::down, keys::left, "Q", keys::f3})), F3);
  EXPECT_EQ(line_of(1), rep('p', 49) + "Q");
  const Read& after_left = reads[2];
  EXPECT_EQ(after_left.row, 13);
  EXPECT_EQ(after_left.column, 64);
  expect_highlight(after_left.screen, 1);
  // Q in column 64 moves the cursor on to line 2 again.
  EXPECT_EQ(reads[3].row, 14);
  EXPECT_EQ(reads[3].column, 15);
  expect_highlight(reads[3].screen, 2);
}

TEST_F(EditorTest, UpOnLineOneGoesToItsStart) {
  start("abcdef");
  EXPECT_EQ(edit(script({"xyz", keys::up, "Q", keys::f3})), F3);
  EXPECT_EQ(line_of(1), "Qyzdef" + rep(' ', 44));
  EXPECT_EQ(reads[4].row, 13);
  EXPECT_EQ(reads[4].column, 15);
}

TEST_F(EditorTest, UpAndDownGoToTheFirstColumnAndMoveTheHighlight) {
  start("");
  EXPECT_EQ(edit(script({keys::down, keys::down, "abc", keys::up, "Q", keys::f3})), F3);
  EXPECT_EQ(line_of(3), "abc" + rep(' ', 47));
  EXPECT_EQ(buffer()[50], 'Q');
  expect_highlight(reads[2].screen, 3);
  EXPECT_EQ(reads[2].row, 15);
  const Read& after_up = reads[6];
  EXPECT_EQ(after_up.row, 14);
  EXPECT_EQ(after_up.column, 15);
  expect_highlight(after_up.screen, 2);
}

TEST_F(EditorTest, DownOnLineEightEnds) {
  start("keep this");
  std::vector<Key> keys(8, keys::down);
  keys.push_back(Key::character('x'));
  EXPECT_EQ(edit(keys), DOWN);
  EXPECT_EQ(run.console.keys_left(), 1u);
  EXPECT_EQ(line_of(1), "keep this" + rep(' ', 41));
  expect_highlight(screen(), 0);
}

TEST_F(EditorTest, CharacterInLastColumnOfLineEightEnds) {
  start("");
  std::vector<Key> keys(7, keys::down);
  keys.insert(keys.end(), 49, keys::right);
  keys.push_back(Key::character('Z'));
  keys.push_back(Key::character('x'));
  EXPECT_EQ(edit(keys), 0);
  EXPECT_EQ(buffer()[399], 'Z');
  EXPECT_EQ(run.console.keys_left(), 1u);
}

TEST_F(EditorTest, RightInLastColumnOfLineEightEndsWithRight) {
  start("");
  std::vector<Key> keys(7, keys::down);
  keys.insert(keys.end(), 50, keys::right);
  keys.push_back(Key::character('x'));
  EXPECT_EQ(edit(keys), RIGHT);
  EXPECT_EQ(run.console.keys_left(), 1u);
  EXPECT_TRUE(buffer().is_blank());
}

TEST_F(EditorTest, TypingFourHundredCharactersEndsAtTheEnd) {
  start("");
  std::string text;
  for (int i = 0; i < 400; ++i) text += static_cast<char>('A' + i % 26);
  EXPECT_EQ(edit(script({text.c_str(), "!"})), 0);  // the ! is never read
  EXPECT_EQ(buffer().str(), text);
  EXPECT_EQ(run.console.keys_left(), 1u);
  expect_screen_shows_buffer(screen());
}

TEST_F(EditorTest, F4InTheMiddleOfLineThreeBlanksTheRest) {
  start(rep('x', 400));
  std::vector<Key> keys{keys::down, keys::down};
  keys.insert(keys.end(), 10, keys::right);
  keys.push_back(keys::f4);
  EXPECT_EQ(edit(keys), F4);
  EXPECT_EQ(buffer().str(), rep('x', 110) + rep(' ', 290));
  expect_screen_shows_buffer(screen());
  expect_highlight(screen(), 0);
}

TEST_F(EditorTest, F4AtTheFirstColumnOfALineBlanksThatWholeLine) {
  start(rep('x', 400));
  EXPECT_EQ(edit(script({keys::down, keys::down, keys::f4})), F4);
  EXPECT_EQ(buffer().str(), rep('x', 100) + rep(' ', 300));
  expect_screen_shows_buffer(screen());
  expect_highlight(screen(), 0);
}

TEST_F(EditorTest, F4AtPositionOneBlanksEverything) {
  start(rep('x', 400));
  EXPECT_EQ(edit(script({keys::f4})), F4);
  EXPECT_TRUE(buffer().is_blank());
  expect_screen_shows_buffer(screen());
  expect_highlight(screen(), 0);
}

TEST_F(EditorTest, F4OnLineEightBlanksToTheEnd) {
  start(rep('x', 400));
  std::vector<Key> keys(7, keys::down);
  keys.insert(keys.end(), 49, keys::right);
  keys.push_back(keys::f4);
  EXPECT_EQ(edit(keys), F4);
  EXPECT_EQ(buffer().str(), rep('x', 399) + " ");
  expect_screen_shows_buffer(screen());
}

struct NotActiveCase {
  const char* name;
  Key key;
  std::string message;
};

void PrintTo(const NotActiveCase& c, std::ostream* os) { *os << c.name; }

class NotActiveTest : public EditorTest, public ::testing::WithParamInterface<NotActiveCase> {};

TEST_P(NotActiveTest, AnswersWithMessageAndLeavesTextAndCursor) {
  const NotActiveCase& c = GetParam();
  start("abc" + rep(' ', 47) + "def");
  // On line 2 at its first column: the message, a wait (k), then Q lands there.
  EXPECT_EQ(edit(script({keys::down, c.key, "k", "Q", keys::esc})), ESC);
  EXPECT_EQ(line_of(1), "abc" + rep(' ', 47));
  EXPECT_EQ(line_of(2), "Qef" + rep(' ', 47));
  const Read& at_wait = reads[2];
  EXPECT_EQ(at_wait.screen.text(24, 15, 52), padded(c.message));
  EXPECT_TRUE(at_wait.screen.all_attr(24, 1, 80, Attribute::reverse));
  const Read& after = reads[3];
  EXPECT_EQ(after.row, 14);
  EXPECT_EQ(after.column, 15);
  EXPECT_EQ(after.screen.text(24, 15, 52), std::string(banner_text));
  expect_highlight(after.screen, 2);
}

INSTANTIATE_TEST_SUITE_P(Keys, NotActiveTest,
                         ::testing::Values(NotActiveCase{"Ins", keys::ins, "INSERT NOT ACTIVE FOR THIS RELEASE-HIT ENTER"},
                                           NotActiveCase{"Del", keys::del, "DELETE NOT ACTIVE FOR THIS RELEASE-HIT ENTER"}),
                         [](const auto& info) { return info.param.name; });

// Help gives back the main screen with the lines as typed so far, not the
// description of the memlet as stored; the typed text survives.
TEST_F(EditorTest, F1KeepsTypedTextAndPositionAndRedrawsTheLines) {
  start(rep('s', 50) + rep('t', 50) + "third line" + rep(' ', 40) + rep('u', 250), /*draw=*/false);
  run.state->memlet.current_memlet.description.assign("stored");
  run.state->memlet.current_memlet.description_length.assign("006");
  EXPECT_EQ(edit(script({keys::down, keys::down, "abc", keys::f1, help_key, "d", keys::f3})), F3);
  EXPECT_EQ(line_of(1), rep('s', 50));
  EXPECT_EQ(line_of(3), "abcdd line" + rep(' ', 40));
  EXPECT_EQ(line_of(8), rep('u', 50));
  const Read& after_help = reads[7];
  EXPECT_EQ(after_help.row, 15);
  EXPECT_EQ(after_help.column, 18);
  // Nothing drew lines 4 to 8 before; only the redraw after help shows them.
  EXPECT_EQ(after_help.screen.text(15, 15, 50), "abcrd line" + rep(' ', 40));
  for (int line : {1, 2, 4, 5, 6, 7, 8})
    EXPECT_EQ(after_help.screen.text(12 + line, 15, 50), line_of(line)) << "line " << line;
  expect_highlight(after_help.screen, 0);
}

// Help from the editor gives back the whole main screen: the frame, the
// fields of the memlet being entered and the lines as typed. Once the editor
// has ended, help shows the memlet of the record area again.
TEST_F(EditorTest, HelpGivesBackTheMainScreenWithTheFieldsAndTheTypedLines) {
  run.state->memlet.current_memlet.load(memlet_bytes({"000012", "09:05", "MON2", "^^15^^", "STORED"}));
  start("typed", /*draw=*/false);
  EXPECT_EQ(edit(script({"TY", keys::f1, help_key, keys::f3})), F3);
  const Read& after_help = reads.at(4);
  EXPECT_NE(after_help.screen.row_text(1).find("THINGS TO DO"), std::string::npos) << after_help.screen.dump();
  EXPECT_EQ(after_help.screen.text(8, 15, 51), "TIME:  9:05          DAY: MON2       DATE: ^^/15/^^");
  EXPECT_EQ(after_help.screen.text(13, 15, 50), "TYped" + rep(' ', 45));
  EXPECT_EQ(after_help.row, 13);
  EXPECT_EQ(after_help.column, 17);

  run.console.press(help_key);
  show_help(*run.state);
  EXPECT_EQ(screen().text(13, 15, 50), "STORED" + rep(' ', 44));
}

TEST_F(EditorTest, AfterHelpNoLineIsHighlightedUntilUpOrDown) {
  start("");
  EXPECT_EQ(edit(script({"ab", keys::f1, help_key, keys::down, keys::f3})), F3);
  const Read& after_help = reads[4];
  EXPECT_EQ(after_help.row, 13);
  EXPECT_EQ(after_help.column, 17);
  expect_highlight(after_help.screen, 0);
  expect_highlight(reads[5].screen, 2);
}

TEST_F(EditorTest, EscEndsAndKeepsWhatWasTyped) {
  start("");
  EXPECT_EQ(edit(script({"hello", keys::esc})), ESC);
  EXPECT_EQ(line_of(1), "hello" + rep(' ', 45));
  expect_highlight(screen(), 0);
}

TEST_F(EditorTest, BackspaceDoesNothing) {
  start("abc");
  EXPECT_EQ(edit(script({"x", keys::backspace, "y", keys::f3})), F3);
  EXPECT_EQ(line_of(1), "xyc" + rep(' ', 47));
}

TEST_F(EditorTest, CursorAlwaysStandsAtThePositionThatTakesTheNextCharacter) {
  // A walk over the lines; at each read a typed marker must land where the
  // cursor stands: position = 50 x (row - 13) + (column - 14).
  start("");
  const std::vector<Key> walk = script({"ab", keys::down, keys::left, keys::left, keys::right, keys::right,
                                        keys::down, "cd", keys::up, keys::enter, keys::tab, keys::f3});
  EXPECT_EQ(edit(walk), F3);
  for (std::size_t i = 0; i < reads.size(); ++i) {
    EXPECT_GE(reads[i].row, 13);
    EXPECT_LE(reads[i].row, 20);
    EXPECT_GE(reads[i].column, 15);
    EXPECT_LE(reads[i].column, 64);
  }
  // The markers typed on the walk are where the cursor was when they were read.
  for (std::size_t i = 0; i < walk.size(); ++i) {
    if (walk[i].kind != Key::Kind::character || walk[i].code < 32) continue;
    const int position = 50 * (reads[i].row - 13) + (reads[i].column - 14);
    EXPECT_EQ(buffer()[static_cast<std::size_t>(position - 1)], static_cast<char>(walk[i].code)) << i;
  }
}

}  // namespace
}  // namespace gm::test
