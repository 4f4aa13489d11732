#include "ui/screen_owner.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_screen.h"
#include "ui/help_viewer.h"
#include "ui/terminal.h"

namespace gm::test {
namespace {

// Owners that note, in `painted`, which of them repainted.
struct ScreenOwnerTest : ::testing::Test {
  TestScreen run;
  ScreenState& s = run.state;
  std::string painted;
  auto note(char name) {
    return [this, name] { painted += name; };
  }
};

TEST_F(ScreenOwnerTest, NamesItsScreenWhileUpAndGivesTheOneBeforeBack) {
  ScreenOwner main_screen(s, '1', note('m'));
  EXPECT_EQ(s.current_screen, '1');
  {
    ScreenOwner listing(s, '2', note('l'));
    EXPECT_EQ(s.current_screen, '2');
    {
      ScreenOwner purge(s, '3', note('p'));
      EXPECT_EQ(s.current_screen, '3');
      repaint_current_screen(s);
    }
    EXPECT_EQ(s.current_screen, '2');
    repaint_current_screen(s);
  }
  EXPECT_EQ(s.current_screen, '1');
  EXPECT_EQ(s.screen_owner, &main_screen);
  repaint_current_screen(s);
  EXPECT_EQ(painted, "plm");
}

TEST_F(ScreenOwnerTest, TheInnermostOwnerOfAScreenRepaintsIt) {
  ScreenOwner main_screen(s, '1', note('m'));
  ScreenOwner editor(s, '1', note('e'));
  repaint_current_screen(s);
  EXPECT_EQ(painted, "e");
}

// The listing paints the main screen before its own owner ends: until then
// help would give back the main screen, which current_screen names.
TEST_F(ScreenOwnerTest, AScreenPaintedOverAnOwnersOwnIsRepaintedByItsOwner) {
  ScreenOwner main_screen(s, '1', note('m'));
  ScreenOwner listing(s, '2', note('l'));
  s.current_screen = '1';
  repaint_current_screen(s);
  EXPECT_EQ(painted, "m");
}

TEST_F(ScreenOwnerTest, AScreenThatNobodyOwnsIsNotRepainted) {
  repaint_current_screen(s);
  ScreenOwner listing(s, '2', note('l'));
  s.current_screen = '3';
  repaint_current_screen(s);
  EXPECT_EQ(painted, "");
  EXPECT_TRUE(run.console.output().empty());
}

// Help knows no screen: it gives back the one its owner paints, once.
TEST_F(ScreenOwnerTest, HelpGivesTheScreenBackThroughItsOwner) {
  TempDir dir;
  TempDir::write_file("GOMEMLET.HLP", "ONE\r\n");
  run.console.press(keys::enter);
  ScreenOwner main_screen(s, '1', note('m'));
  ScreenOwner purge(s, '3', [&] {
    painted += 'p';
    write_at(s, 9, 1, "PURGE AGAIN");
  });
  show_help(s);
  EXPECT_EQ(painted, "p");
  EXPECT_EQ(run.screen().text(9, 1, 11), "PURGE AGAIN");
  EXPECT_EQ(s.current_screen, '3');
  EXPECT_EQ(run.console.keys_left(), 0u);
}

}  // namespace
}  // namespace gm::test
