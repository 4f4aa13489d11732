// The real program and the size of its terminal: too small at start, it
// does not start; made smaller while it runs, it goes on; big enough again,
// the screen being shown is drawn again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/fakes.h"
#include "support/pty_session.h"

namespace gm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 10s;

struct StartSize {
  int rows, columns;
};

void PrintTo(const StartSize& c, std::ostream* os) {
  *os << "rows=" << ::testing::PrintToString(c.rows)
      << ", " << "columns=" << ::testing::PrintToString(c.columns);
}

class TooSmallAtStart : public ::testing::TestWithParam<StartSize> {};

TEST_P(TooSmallAtStart, IsRefusedWithBothSizesAndNothingIsCreated) {
  TempDir dir;
  TempDir::write_file("GOMEMLET.CTL", "M.DAT\r\n");
  PtySession::Options o;
  o.working_dir = dir.path();
  o.rows = GetParam().rows;
  o.columns = GetParam().columns;
  PtySession pty(GOMEMLET_BINARY, o);
  const auto status = pty.wait_for_exit(kWait);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 1);
  const std::string expected = "gomemlet: the terminal is " + std::to_string(o.columns) + " x " +
                               std::to_string(o.rows) +
                               " (columns x rows); the screens need at least 80 x 25\n";
  // The terminal turns the line's LF into CR LF.
  EXPECT_EQ(pty.output(), expected.substr(0, expected.size() - 1) + "\r\n");
  EXPECT_FALSE(TempDir::exists("M.DAT"));
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), "M.DAT\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TooSmallAtStart,
                         ::testing::Values(StartSize{24, 80}, StartSize{25, 79}, StartSize{10, 40},
                                           StartSize{1, 1}),
                         [](const auto& info) {
                           return std::to_string(info.param.columns) + "x" +
                                  std::to_string(info.param.rows);
                         });

class BigEnoughAtStart : public ::testing::TestWithParam<StartSize> {};

TEST_P(BigEnoughAtStart, StartsTheWelcomeScreen) {
  TempDir dir;
  PtySession::Options o;
  o.working_dir = dir.path();
  o.rows = GetParam().rows;
  o.columns = GetParam().columns;
  PtySession pty(GOMEMLET_BINARY, o);
  ASSERT_TRUE(pty.wait_for_text(21, "REMINDER FILENAME?: ", kWait)) << pty.output();
  pty.send("\x1b");  // accepts the blank name, which is refused
  ASSERT_TRUE(pty.wait_for_text(1, "ERROR READING CONTROL RECORD", kWait));
  pty.send("x");
  const auto status = pty.wait_for_exit(kWait);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BigEnoughAtStart,
                         ::testing::Values(StartSize{25, 80}, StartSize{50, 132}, StartSize{0, 0}),
                         [](const auto& info) {
                           return info.param.rows == 0 ? std::string("Unknown")
                                                       : std::to_string(info.param.columns) + "x" +
                                                             std::to_string(info.param.rows);
                         });

// Where the window is resized: each screen comes back as it was shown.
struct Resized {
  const char* name;
  std::string keys;       // from the name prompt
  std::string shows;      // text on the screen once the keys are done
};

void PrintTo(const Resized& c, std::ostream* os) { *os << c.name; }

class ResizedWhileRunning : public ::testing::TestWithParam<Resized> {};

TEST_P(ResizedWhileRunning, TheScreenIsDrawnAgainWhenTheWindowIsBigEnoughAgain) {
  TempDir dir;
  TempDir::write_file("GOMEMLET.HLP", "FIRST HELP LINE\r\n\\\r\nSECOND PAGE\r\n");
  PtySession::Options o;
  o.working_dir = dir.path();
  PtySession pty(GOMEMLET_BINARY, o);
  ASSERT_TRUE(pty.wait_for_text(21, "REMINDER FILENAME?: ", kWait));
  pty.send(GetParam().keys);
  ASSERT_TRUE(pty.wait_for_text(GetParam().shows, kWait)) << pty.screen().dump();
  // The whole screen is drawn once the program waits for a key.
  ASSERT_TRUE(pty.wait_for_key_wait(kWait)) << pty.screen().dump();
  const std::string shown = pty.screen().dump();
  const int row = pty.screen().cursor_row(), column = pty.screen().cursor_column();

  // Smaller: the program goes on and draws nothing.
  std::size_t before = pty.output().size();
  pty.resize(20, 60);
  pty.pump(300ms);
  EXPECT_TRUE(pty.running());
  EXPECT_EQ(pty.output().size(), before) << "nothing drawn while the window is too small";

  // The terminal garbled the screen meanwhile.
  pty.screen().feed("\x1b[2J\x1b[5;5Hgarbage");
  pty.resize(25, 80);
  ASSERT_TRUE(pty.wait_until([&] { return pty.screen().dump() == shown; }, kWait))
      << pty.screen().dump() << "\nexpected\n" << shown;
  EXPECT_EQ(pty.screen().cursor_row(), row);
  EXPECT_EQ(pty.screen().cursor_column(), column);
  EXPECT_TRUE(pty.screen().unexpected().empty());
  EXPECT_TRUE(pty.raw_mode());

  // Bigger than needed draws it again too.
  pty.screen().feed("\x1b[2J");
  pty.resize(40, 120);
  ASSERT_TRUE(pty.wait_until([&] { return pty.screen().dump() == shown; }, kWait))
      << pty.screen().dump();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ResizedWhileRunning,
    ::testing::Values(Resized{"WelcomeScreen", "", "Welcome to  GO-MEMLET"},
                      Resized{"MainScreenAfterATypedField", "M.DAT\rA0", "ACTION:"},
                      Resized{"HelpPage", "M.DAT\r\x1bOP", "FIRST HELP LINE"},
                      Resized{"ListingRequest", "M.DAT\rL", "PRODUCE LISTING"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gm::test
