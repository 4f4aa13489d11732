// The help text shipped with the program: no empty page at its end, and
// only messages the program really shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ui/help_viewer.h"
#include "app/main_screen.h"
#include "ui/terminal.h"
#include "support/test_run.h"

namespace gm::test {
namespace {

// Paging with Enter through the whole text shows ten pages of text and goes
// straight back to the main screen after the last one.
TEST(ShippedHelp, TheLastKeyReturnsWithoutAnEmptyPage) {
  TestRun run;
  TempDir::write_file("GOMEMLET.HLP", shipped_help());
  std::vector<bool> page_empty;
  run.console.before_read = [&](ScriptedConsole& c) {
    bool empty = true;
    for (int row = 2; row <= 23; ++row) {
      if (c.screen().text(row, 2, 78) != std::string(78, ' ')) empty = false;
    }
    page_empty.push_back(empty);
  };
  run.console.press(keys::enter, 10);
  run.console.type("#");  // must be left for the main screen
  paint_main_screen(*run.state);
  show_help(*run.state);
  EXPECT_EQ(run.console.keys_left(), 1u);
  ASSERT_EQ(page_empty.size(), 10u);
  for (std::size_t i = 0; i < page_empty.size(); ++i) EXPECT_FALSE(page_empty[i]) << "page " << i + 1;
  EXPECT_EQ(run.state->screen.current_screen, '1');
}

// Every text the help quotes is one the program writes.
TEST(ShippedHelp, QuotedMessagesAreTheProgramsOwn) {
  std::string sources;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(GOMEMLET_SOURCE_DIR) + "/src")) {
    if (entry.is_regular_file()) sources += TempDir::read_file(entry.path().string());
  }
  const std::string help = shipped_help();
  int quoted = 0;
  for (std::size_t open = help.find('"'); open != std::string::npos; open = help.find('"', open + 1)) {
    const std::size_t close = help.find('"', open + 1);
    ASSERT_NE(close, std::string::npos);
    const std::string text = help.substr(open + 1, close - open - 1);
    open = close;
    if (text == "any") continue;  // the meaning of a wildcard, not a message
    ++quoted;
    EXPECT_NE(sources.find(text), std::string::npos) << "the help quotes \"" << text << "\"";
  }
  EXPECT_GE(quoted, 4);
}

// Today's date is offered in the listing and the purge but is refused for a
// year outside 86 to 98, so the pages of both dates say which years count
// instead of promising that Enter on the offered date works.
TEST(ShippedHelp, TheDatePagesTellTheYearsTheProgramTakes) {
  const std::string help = shipped_help();
  for (const char* field : {"START DATE", "PURGE DATE"}) {
    const std::size_t at = help.find(field);
    ASSERT_NE(at, std::string::npos) << field;
    const std::size_t page_start = help.rfind("\\\r\n", at);
    const std::size_t page_end = help.find("\r\n\\", at);
    const std::string page = help.substr(page_start, page_end - page_start);
    EXPECT_NE(page.find("86 to 98"), std::string::npos) << field;
    EXPECT_EQ(page.find("ENTER, ENTER"), std::string::npos) << field;
  }
}

// The help says what the century of a file is, and the years each takes.
TEST(ShippedHelp, TellsHowTheYearsReadInEachCentury) {
  const std::string help = shipped_help();
  for (const char* needed : {"century 19, years 86 to", "century 20, years 00 to 99", "(27 is 2027)"})
    EXPECT_NE(help.find(needed), std::string::npos) << needed;
  for (const char* field : {"START DATE", "PURGE DATE"}) {
    const std::size_t at = help.find(field);
    ASSERT_NE(at, std::string::npos) << field;
    const std::size_t page_end = help.find("\r\n\\", at);
    const std::string page = help.substr(at, page_end - at);
    EXPECT_NE(page.find("00 to 98"), std::string::npos) << field;
    EXPECT_NE(page.find("century-20"), std::string::npos) << field;
  }
}

}  // namespace
}  // namespace gm::test
