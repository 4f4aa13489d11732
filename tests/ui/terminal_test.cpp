/*
 * Drives the terminal functions through a TestScreen, which couples a scripted console with a
 * model of the resulting screen. Input tests queue their keys before the call, because reading
 * past the last queued key throws InputEnded. Results are then checked from several sides: the
 * code that ended the input, the field's contents, the bell count, the raw bytes sent, and the
 * characters, attributes and cursor position on the modelled screen.
 */
#include "ui/terminal.h"

#include <gtest/gtest.h>

#include "support/test_screen.h"

namespace gm::test {
namespace {

// One text entry and its expected outcome. The code is what accept_field returns: 13 for Enter, 0
// when the last position is filled, otherwise the number of the key that ended the entry, such as
// 59 for F1 or 75 for the left arrow.
struct TextCase {
  const char* name;
  std::string before;
  std::vector<Key> keys;
  std::string after;
  int code;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextCase; a failure then shows the case name instead of a dump of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextFieldTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextFieldTest, OvertypesFromTheLeftAndKeepsUntypedPositions) {
  const TextCase& c = GetParam();
  TestScreen run;
  for (Key k : c.keys) run.console.press(k);
  std::string field = c.before;
  // The span covers the string's own buffer, so accept_field edits the field in place and its
  // width is the length of the case's initial value.
  const int code = accept_field(run.state, std::span<char>(field.data(), field.size()), FieldKind::text);
  EXPECT_EQ(field, c.after);
  EXPECT_EQ(code, c.code);
  // Control characters and the extended key 3 are ignored silently, unlike a refused character,
  // which rings.
  EXPECT_EQ(run.screen().bells(), 0);
}

const Key X = Key::character('X');
const Key Y = Key::character('Y');
// Erasing a typed character uncovers the old one: X, Y and two backspaces leave ABCDEF again. A
// full field ends without Enter, so in FilledEndsAtOnce the Z is never stored. The literal "\x81"
// "B" is split because B is a hex digit and would otherwise join the escape. Case names become
// test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFieldTest,
    ::testing::Values(
        TextCase{"OvertypeTwo", "ABCDEF" + std::string(24, ' '), {X, Y, keys::enter},
                 "XYCDEF" + std::string(24, ' '), 13},
        TextCase{"EnterAlone", "ABCDEF" + std::string(24, ' '), {keys::enter},
                 "ABCDEF" + std::string(24, ' '), 13},
        TextCase{"ErasedKeepOld", "ABCDEF" + std::string(24, ' '),
                 {X, Y, keys::backspace, keys::backspace, keys::enter}, "ABCDEF" + std::string(24, ' '), 13},
        TextCase{"FilledEndsAtOnce", "AB", {X, Y, Key::character('Z')}, "XY", 0},
        TextCase{"OneCharLetter", "A", {Key::character('q')}, "q", 0},
        TextCase{"OneCharEnter", "A", {keys::enter}, "A", 13},
        TextCase{"F1KeepsTyped", "ABC", {X, keys::f1}, "XBC", 59},
        TextCase{"CtrlIgnored", "ABC", {Key::character(1), Key::character(3), X, keys::tab}, "XBC", 9},
        TextCase{"ScanThreeIgnored", "ABC", {Key::extended(3), X, keys::esc}, "XBC", 27},
        TextCase{"ArrowEnds", "ABC", {X, keys::left}, "XBC", 75},
        TextCase{"HighCharStored", "AB", {Key::character(0x81), keys::enter}, "\x81" "B", 13}),
    [](const auto& info) { return info.param.name; });

// The typed text leaves out the final Enter, which the test adds; bells counts the characters
// refused.
struct NumericCase {
  const char* name;
  std::string before;
  std::string typed;
  std::string after;
  int bells;
};

void PrintTo(const NumericCase& c, std::ostream* os) { *os << c.name; }

class NumericFieldTest : public ::testing::TestWithParam<NumericCase> {};

TEST_P(NumericFieldTest, RightAlignsDigits) {
  const NumericCase& c = GetParam();
  TestScreen run;
  run.console.type(c.typed).press(keys::enter);
  Field<6> field{c.before};
  EXPECT_EQ(accept_field(run.state, field, FieldKind::numeric), 13);
  EXPECT_EQ(field.str(), c.after);
  EXPECT_EQ(run.screen().bells(), c.bells);
}

// The first digit discards the old value, and backspacing doesn't restore it: 000123 with 1, 2,
// backspace gives 000001. With no digit typed the old value stays, even if blank. A full numeric
// field still waits for Enter, so a seventh digit rings and is dropped.
INSTANTIATE_TEST_SUITE_P(Cases, NumericFieldTest,
                         ::testing::Values(NumericCase{"TwoDigits", "000123", "45", "000045", 0},
                                           NumericCase{"NoDigits", "000123", "", "000123", 0},
                                           NumericCase{"SeventhDigitRings", "000123", "1234567", "123456", 1},
                                           NumericCase{"SignAndPointRing", "000123", "-.", "000123", 2},
                                           NumericCase{"BlankStaysBlank", "      ", "", "      ", 0},
                                           NumericCase{"BackspacedDigit", "000123", "12\b", "000001", 0}),
                         [](const auto& info) { return info.param.name; });

// A typed character that code page 437 cannot hold (the euro sign, a CJK
// character) is refused with the bell, in both kinds, and changes nothing.
TEST(AcceptField, ACharacterOutsideCodePage437RingsTheBellAndIsNotStored) {
  const Key refused = Key::outside_cp437();
  {
    TestScreen run;
    // The refused key takes up no position: X and 0x82 land side by side, moving the cursor from
    // column 20 to 22.
    run.console.press(Key::character('X')).press(refused).press(Key::character(0x82)).press(keys::enter);
    Field<5> f{"abcde"};
    move_cursor(run.state, 10, 20);
    EXPECT_EQ(accept_field(run.state, f, FieldKind::text), 13);
    EXPECT_EQ(f.str(), "X\x82" "cde");
    EXPECT_EQ(run.screen().bells(), 1);
    EXPECT_EQ(run.screen().text(10, 20, 2), "X\x82");
    EXPECT_EQ(run.screen().cursor_column(), 22);
  }
  {
    TestScreen run;
    run.console.type("1").press(refused).type("2").press(keys::enter);
    Field<6> f{"000123"};
    EXPECT_EQ(accept_field(run.state, f, FieldKind::numeric), 13);
    EXPECT_EQ(f.str(), "000012");
    EXPECT_EQ(run.screen().bells(), 1);
  }
  {
    // A field of one character is not ended by it.
    TestScreen run;
    // No Enter is queued: q fills the single position and ends the entry, which returns 0.
    run.console.press(refused).press(refused).type("q");
    Field<1> f{"A"};
    EXPECT_EQ(accept_field(run.state, f, FieldKind::text), 0);
    EXPECT_EQ(f.str(), "q");
    EXPECT_EQ(run.screen().bells(), 2);
  }
}

// With no key queued, the end of input surfaces as an exception, so no return code can be mistaken
// for a key.
TEST(AcceptField, EndOfInputIsNotAKey) {
  TestScreen run;
  Field<2> f;
  EXPECT_THROW(accept_field(run.state, f, FieldKind::text), InputEnded);
}

// Screen and field differ after a backspace: the screen shows a blank where B stood, while the
// field gets its old w back.
TEST(AcceptField, BackspaceErasesOnScreenAndTypedCharsEcho) {
  TestScreen run;
  run.console.type("AB").press(keys::backspace).press(keys::enter);
  Field<5> f{"vwxyz"};
  move_cursor(run.state, 10, 20);
  accept_field(run.state, f, FieldKind::text);
  EXPECT_EQ(run.screen().text(10, 20, 3), "A  ");
  EXPECT_EQ(run.screen().cursor_column(), 21);
  EXPECT_EQ(f.str(), "Awxyz");
}

// The whole output is compared, so a single extra byte fails. Both reverse attributes start with
// 0, which resets whatever was set before.
TEST(Terminal, ExactBytes) {
  TestScreen run;
  ScreenState& s = run.state;
  clear_screen(s);
  move_cursor(s, 3, 7);
  move_cursor3(s, 3, 7);
  set_attribute(s, Attribute::normal);
  set_attribute(s, Attribute::reverse);
  set_attribute(s, Attribute::blinking_reverse);
  EXPECT_EQ(run.console.output(), "\x1b[2J\r\n\x1b[3;7H\x1b[003;007H\x1b[0m\x1b[0;7m\x1b[0;5;7m");
}

// The console receives UTF-8, while the screen model reports code page 437 bytes. The box spans
// columns 14 to 65: two corners around 50 bars.
TEST(Terminal, BoxCharactersGoOutAsUtf8) {
  TestScreen run;
  draw_box_top(run.state, 2);
  const std::string& out = run.console.output();
  EXPECT_NE(out.find("\xE2\x95\x94"), std::string::npos);  // ╔
  EXPECT_EQ(run.screen().text(2, 14, 1), "\xC9");
  EXPECT_EQ(run.screen().text(2, 15, 50), std::string(50, '\xCD'));
  EXPECT_EQ(run.screen().text(2, 65, 1), "\xBB");
}

TEST(Terminal, DrawBoxRowUsesThreeDigitPosition) {
  TestScreen run;
  draw_box_row(run.state, 9);
  EXPECT_EQ(run.console.output().substr(0, 10), "\x1b[009;014H");
  EXPECT_EQ(run.screen().text(9, 14, 52), "\xBA" + std::string(50, ' ') + "\xBA");
}

// The line is 14 blanks, a 52-column message area and 14 blanks; the 23-character text is padded
// with 29 spaces. Output that follows starts on row 25, leaving the message intact.
TEST(MessageLine, CoversAllEightyColumnsInReverse) {
  TestScreen run;
  show_message(run.state, "ADDED NEW MEMLET RECORD");
  const ScreenModel& sc = run.screen();
  EXPECT_TRUE(sc.all_attr(24, 1, 80, Attribute::reverse));
  EXPECT_EQ(sc.text(24, 1, 14), std::string(14, ' '));
  EXPECT_EQ(sc.text(24, 15, 52), "ADDED NEW MEMLET RECORD" + std::string(29, ' '));
  EXPECT_EQ(sc.text(24, 67, 14), std::string(14, ' '));
  EXPECT_EQ(sc.current_attribute(), Attribute::normal);
  EXPECT_EQ(sc.next_row(), 25);
  EXPECT_EQ(sc.next_column(), 1);
}

TEST(MessageLine, WaitForEnterTakesAnyKeyAndBringsTheBannerBack) {
  for (Key k : {keys::enter, keys::esc, keys::f3, Key::character('z')}) {
    TestScreen run;
    run.console.press(k);
    show_message_and_wait(run.state, beg_your_pardon);
    EXPECT_EQ(run.screen().text(24, 15, 52), std::string(banner_text));
    // Exactly one key is consumed, so none is left over to answer a later prompt.
    EXPECT_EQ(run.console.keys_left(), 0u);
  }
}

// The first pause takes q and the second takes Enter, which isn't printable and so leaves
// reply_char alone.
TEST(MessageLine, ReplyCharHoldsLastPrintableKeyOfAPause) {
  TestScreen run;
  run.console.type("q").press(keys::enter);
  wait_for_enter(run.state);
  wait_for_enter(run.state);
  EXPECT_EQ(run.state.reply_char.str(), "q");
}

// The cursor returns to the value's first column, and the attribute to normal so that later output
// isn't reversed.
TEST(HighlightField, ReverseValueThenCursorBack) {
  TestScreen run;
  highlight_field(run.state, 8, 21, "12");
  EXPECT_EQ(run.screen().text(8, 21, 2), "12");
  EXPECT_TRUE(run.screen().all_attr(8, 21, 2, Attribute::reverse));
  EXPECT_EQ(run.screen().cursor_row(), 8);
  EXPECT_EQ(run.screen().cursor_column(), 21);
  EXPECT_EQ(run.screen().current_attribute(), Attribute::normal);
}

}  // namespace
}  // namespace gm::test
