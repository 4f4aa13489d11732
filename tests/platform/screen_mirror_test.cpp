/*
 * Checks that the bytes a ScreenMirror gives from redraw() rebuild the screen that the bytes fed
 * to it would have drawn. The parameterized cases send one byte string to a ScreenModel directly
 * and to a mirror, replay the mirror's redraw on a second model and compare the two models. The
 * two plain tests compare the redraw strings of two mirrors instead, so they need no model.
 */
#include "platform/screen_mirror.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_model.h"

namespace gm {
namespace {

using test::ScreenModel;

// Draws bytes on one terminal, and the mirror's redraw of them on a
// terminal that shows garbage first: both must show the same, cell by
// cell, with the cursor and the attribute in the same place.
void expect_redraw_matches(const std::string& bytes) {
  ScreenMirror mirror;
  mirror.feed(bytes);
  ScreenModel original;
  original.feed(bytes);
  ScreenModel again;
  // The garbage leaves reverse video on, text in row 3 and the cursor at the far corner. A redraw
  // that relies on a blank screen, a normal attribute or a cursor at home would therefore differ
  // from the original.
  again.feed("\x1b[0;7m\x1b[2J\x1b[3;3Hgarbage everywhere\x1b[25;80H#");
  again.feed(mirror.redraw());
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(again.row_text(row), original.row_text(row)) << "row " << row;
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(again.attr(row, column), original.attr(row, column)) << row << "," << column;
    }
  }
  EXPECT_EQ(again.next_row(), original.next_row());
  EXPECT_EQ(again.next_column(), original.next_column());
  EXPECT_EQ(again.current_attribute(), original.current_attribute());
  EXPECT_TRUE(again.unexpected().empty());
  // What is typed next lands in the same place on both.
  original.feed("Zz");
  again.feed("Zz");
  EXPECT_EQ(again.dump(), original.dump());
}

struct MirrorCase {
  const char* name;
  std::string bytes;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name, not the raw bytes
// of the struct.
void PrintTo(const MirrorCase& c, std::ostream* os) { *os << c.name; }

class ScreenMirrorTest : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(ScreenMirrorTest, RedrawShowsTheSameScreen) { expect_redraw_matches(GetParam().bytes); }

// Exactly 80 characters fill a row of the 80-column screen without starting the next one, so the
// wrap is still pending.
std::string full_row(char c) { return std::string(80, c); }

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenMirrorTest,
    ::testing::Values(
        MirrorCase{"Nothing", ""},
        MirrorCase{"TextAtPositions", "\x1b[2J\r\n\x1b[1;1Habc\x1b[006;024HA\x1b[25;1Hlast row"},
        MirrorCase{"AttributesAndAWaitingField",
                   "\x1b[2J\x1b[24;1H\x1b[0;7m   MESSAGE   \x1b[0m\x1b[12;32H\x1b[0;5;7m  Working...  "
                   "\x1b[0m\x1b[6;24H\x1b[0;7mA\x1b[0m\x1b[6;24H"},
        MirrorCase{"LeftInReverse", "\x1b[3;3H\x1b[0;7mtyping"},
        MirrorCase{"BoxCharactersAndAccents",
                   "\x1b[1;1H\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 caf\xC3\xA9 \xE2\x94\x82\xE2\x95\xA7"},
        MirrorCase{"BackspaceErasure", "\x1b[8;21H09\b \b\b \b7"},
        MirrorCase{"FullRowWaitsToWrap", "\x1b[5;1H" + full_row('x')},
        MirrorCase{"WrapAndScrollAtTheBottom", "\x1b[1;1Htop\x1b[25;1H" + full_row('y') + "zz"},
        MirrorCase{"LineFeedsScroll", "\x1b[1;1Hfirst\r\n\x1b[25;1Hbottom\r\n\r\nafter"},
        MirrorCase{"ClearKeepsTheCursor", "\x1b[10;10Hold\x1b[2J\r\nnew"},
        MirrorCase{"BellsChangeNothing", "\x1b[2;2Ha\a\ab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenMirror, PassesOverSequencesAndCodesItDoesNotKnow) {
  ScreenMirror plain, odd;
  plain.feed("\x1b[2;2Habc");
  // The literal is split after \x1b because a hex escape takes in every hex digit that follows:
  // "\x1b7b" would be read as one number, not as ESC, '7', 'b'.
  odd.feed("\x1b[2;2Ha\x01\x1b" "7b\x1b[?25l\x1b[3Kc");
  EXPECT_EQ(odd.redraw(), plain.redraw());
}

TEST(ScreenMirror, FedInPiecesAsInOne) {
  const std::string bytes = "\x1b[2J\x1b[007;015H\x1b[0;7mTIME:\x1b[0m \xE2\x95\x90\xC3\xA9!";
  ScreenMirror whole, pieces;
  whole.feed(bytes);
  // One byte per call cuts through the escape sequences and the multi-byte UTF-8 characters, so an
  // unfinished one has to be kept from one feed to the next.
  for (char c : bytes) pieces.feed(std::string(1, c));
  EXPECT_EQ(pieces.redraw(), whole.redraw());
}

}  // namespace
}  // namespace gm
