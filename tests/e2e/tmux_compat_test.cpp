// The real program in a real terminal: tmux runs it on an 80 x 25 pane for
// each terminal type people use, the keys go in as that terminal sends them,
// and the screen is read back cell by cell.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/fakes.h"
#include "support/program_clock.h"
#include "support/tmux_session.h"

namespace gm::test {
namespace {

using Sequences = std::map<std::string, std::string>;

// What each terminal itself sends for the keys whose bytes differ from the
// ones tmux's send-keys produces (F1 "\eOP", Home "\e[1~", End "\e[4~"...).
// The program never switches the keypad to application mode, so these are
// the normal-mode sequences.
const Sequences& xterm_sequences() {
  static const Sequences s = {{"Home", "\x1b[H"}, {"End", "\x1b[F"}, {"F1", "\x1bOP"},
                              {"F3", "\x1bOR"},   {"F4", "\x1bOS"},  {"BSpace", "\x7f"}};
  return s;
}
const Sequences& linux_console_sequences() {
  static const Sequences s = {{"F1", "\x1b[[A"},  {"F3", "\x1b[[C"},  {"F4", "\x1b[[D"},
                              {"Home", "\x1b[1~"}, {"End", "\x1b[4~"}, {"BSpace", "\x7f"}};
  return s;
}

struct Terminal {
  const char* term;
  const Sequences* own;  // nullptr: keys by tmux's names only
  const char* label;
};

void PrintTo(const Terminal& t, std::ostream* os) { *os << t.label; }

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const std::string kMainRow1 = "╔" + repeat("═", 9) +
                              "   THINGS TO DO    --   SELECT ONE OF THE FOLLOWING ACTIONS " +
                              repeat("═", 9) + "╗";
const std::string kMainRow2 =
    "║ <A>DD  <C>HANGE <F>ORWARD PAGE <L>IST  <I>NQUIRY │  ESC=ESCAPE  F1=HELP      ║";
const std::string kMainRow3 =
    "║ <E>ND  <D>ELETE <B>ACK PAGE    <P>URGE           │  F3=SAVE  F4=END OF DATA  ║";
const std::string kMainRow4 = "╚" + repeat("═", 50) + "╧" + repeat("═", 27) + "╝";
const std::string kDescriptionTop =
    "╔" + repeat("═", 13) + " DESCRIPTION OF ACTIVITY " + repeat("═", 12) + "╗";
const std::string kDescriptionBottom = "╚" + repeat("═", 50) + "╝";
const std::string kHelpTop =
    "╔" + repeat("═", 24) + " ESC=ESCAPE  ENTER=MORE HELP " + repeat("═", 25) + "╗";
const std::string kHelpBottom = "╚" + repeat("═", 78) + "╝";

// How many keys the help viewer waits for when every key is Enter: one at
// each full page, one at each page-break line, one at the end of the text.
int help_waits(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  if (auto eof = text.find('\x1a'); eof != std::string::npos) text.resize(eof);
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t nl = text.find('\n', from);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(from, nl - from));
    from = nl + 1;
  }
  int waits = 0;
  int row = 1;
  for (const std::string& line : lines) {
    if (++row >= 24) {
      ++waits;
      row = 2;
    }
    if (!line.empty() && line[0] == '\\') {
      ++waits;
      row = 1;
    }
  }
  return waits + 1;
}

class TmuxCompatTest : public ::testing::TestWithParam<Terminal> {
 protected:
  void SetUp() override {
    auto tmux = find_tmux();
    if (!tmux) {
      // The dependency installer is the one place that knows how to get it;
      // the lock keeps test processes started side by side from running
      // the package manager at the same time.
      const std::string install = std::string(GOMEMLET_SOURCE_DIR) + "/scripts/install-deps.sh";
      const std::string command = "if command -v flock >/dev/null 2>&1; then flock /tmp/gomemlet-deps.lock '" +
                                  install + "'; else '" + install + "'; fi";
      if (std::system(command.c_str()) != 0) std::fprintf(stderr, "%s failed\n", install.c_str());
      tmux = find_tmux();
    }
    if (!tmux) GTEST_SKIP() << "tmux is not installed and could not be installed";
    tmux_ = *tmux;
    std::filesystem::copy_file(std::string(GOMEMLET_SOURCE_DIR) + "/GOMEMLET.HLP",
                               dir_.path() + "/GOMEMLET.HLP");
  }

  void start() {
    s_.reset();
    std::filesystem::remove(dir_.path() + "/.rc");
    s_ = std::make_unique<TmuxSession>(tmux_, GetParam().term, dir_.path(), GOMEMLET_BINARY);
  }

  // One key by its tmux name, sent as this terminal would send it.
  void press(const std::string& name) {
    const Sequences* own = GetParam().own;
    if (own != nullptr) {
      if (auto it = own->find(name); it != own->end()) {
        s_->bytes(it->second);
        return;
      }
    }
    s_->keys({name});
  }
  void type(std::string_view text) { s_->type(text); }

  ::testing::AssertionResult at(int row, int col, std::string_view utf8) {
    if (s_->wait_for_text(row, col, utf8)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected \"" << utf8 << "\" at row " << row << ", col " << col << "\n"
           << s_->dump();
  }
  ::testing::AssertionResult cursor_at(int row, int col) {
    if (s_->wait_for_cursor(row, col)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected the cursor at row " << row << ", col " << col << "\n" << s_->dump();
  }
  ::testing::AssertionResult message(std::string_view text) { return at(24, 15, text); }
  ::testing::AssertionResult main_screen_waiting() {
    auto r = at(1, 1, kMainRow1);
    if (!r) return r;
    return cursor_at(6, 24);
  }

  // Welcome screen, memlet file name, main screen.
  void open_main_screen(const std::string& name) {
    ASSERT_TRUE(at(21, 15, "REMINDER FILENAME?: "));
    ASSERT_TRUE(cursor_at(21, 35));
    type(name);
    press("Enter");
    ASSERT_TRUE(main_screen_waiting());
  }

  // E on the main screen: the program ends cleanly.
  void end_program(const std::string& key = "E") {
    if (key == "E") type("E");
    else press(key);
    ASSERT_TRUE(s_->wait_until([](TmuxSession& s) { return s.ended(); })) << s_->dump();
    EXPECT_EQ(s_->exit_status(), "0");
    EXPECT_EQ(s_->stty_after(), s_->stty_before()) << "terminal settings not restored";
    const auto rows = s_->screen();
    for (int r = 0; r < 25; ++r)
      EXPECT_EQ(rows[r], std::u32string(80, U' ')) << "row " << r + 1 << " after the end\n"
                                                   << s_->dump();
  }

  // A memlet at 09:30 every 1 January, with the editor keys tried on the way.
  void add_first_memlet() {
    type("A");
    ASSERT_TRUE(at(6, 48, "     1"));
    ASSERT_TRUE(cursor_at(8, 21));
    // Backspace takes back a typed hour digit.
    type("1");
    ASSERT_TRUE(cursor_at(8, 22));
    press("BSpace");
    ASSERT_TRUE(cursor_at(8, 21));
    type("09");  // a full sub-field moves on by itself
    ASSERT_TRUE(cursor_at(8, 24));
    type("30");
    ASSERT_TRUE(cursor_at(8, 41));
    press("Enter");  // no day field
    ASSERT_TRUE(cursor_at(8, 58));
    type("01");
    ASSERT_TRUE(cursor_at(8, 61));
    type("01");
    ASSERT_TRUE(cursor_at(8, 64));
    type("^^");
    ASSERT_TRUE(cursor_at(13, 15));

    type("PAY RENT");
    ASSERT_TRUE(cursor_at(13, 23));
    press("Left");
    ASSERT_TRUE(cursor_at(13, 22));
    press("Right");
    ASSERT_TRUE(cursor_at(13, 23));
    press("Down");
    ASSERT_TRUE(cursor_at(14, 15));
    press("Up");
    ASSERT_TRUE(cursor_at(13, 15));
    press("End");  // advances one position, as any other non-editing key
    ASSERT_TRUE(cursor_at(13, 16));
    press("Home");
    ASSERT_TRUE(cursor_at(13, 17));
    press("BSpace");  // does nothing in the editor
    press("IC");
    ASSERT_TRUE(message("INSERT NOT ACTIVE FOR THIS RELEASE-HIT ENTER"));
    press("Enter");
    ASSERT_TRUE(message("GO-MEMLET"));
    ASSERT_TRUE(cursor_at(13, 17));
    press("DC");
    ASSERT_TRUE(message("DELETE NOT ACTIVE FOR THIS RELEASE-HIT ENTER"));
    press("Enter");
    ASSERT_TRUE(message("GO-MEMLET"));
    ASSERT_TRUE(cursor_at(13, 17));
    ASSERT_TRUE(at(13, 15, "PAY RENT" + std::string(42, ' ')));

    press("F3");
    ASSERT_TRUE(message("ADDED NEW MEMLET RECORD"));
    ASSERT_TRUE(main_screen_waiting());
    EXPECT_TRUE(at(6, 48, "     1"));
  }

  ::testing::AssertionResult shows_first_memlet() {
    for (auto [row, col, text] : std::vector<std::tuple<int, int, std::string>>{
             {6, 48, "     1"},
             {8, 15, "TIME:  9:30"},
             {8, 36, "DAY:     "},
             {8, 52, "DATE: 01/01/^^"},
             {13, 14, "║PAY RENT" + std::string(42, ' ') + "║"},
             {14, 14, "║" + std::string(50, ' ') + "║"}}) {
      auto r = at(row, col, text);
      if (!r) return r;
    }
    return ::testing::AssertionSuccess();
  }

  std::string tmux_;
  TempDir dir_;
  std::unique_ptr<TmuxSession> s_;
};

TEST_P(TmuxCompatTest, WelcomeMainScreenLayoutAndCleanEnd) {
  start();
  ASSERT_TRUE(at(2, 14, "╔" + repeat("═", 50) + "╗"));
  ASSERT_TRUE(at(3, 15, "            Welcome to  GO-MEMLET                 "));
  ASSERT_TRUE(at(4, 15, "                 Version 1.1                      "));
  ASSERT_TRUE(at(21, 14, "║REMINDER FILENAME?: "));
  ASSERT_TRUE(cursor_at(21, 35));
  // A slip at the name prompt, taken back with Backspace.
  type("TEST.DATX");
  ASSERT_TRUE(cursor_at(21, 44));
  press("BSpace");
  ASSERT_TRUE(cursor_at(21, 43));
  ASSERT_TRUE(at(21, 35, "TEST.DAT "));
  press("Enter");
  ASSERT_TRUE(main_screen_waiting());

  const auto rows = s_->screen();
  EXPECT_EQ(encode_utf8(rows[0]), kMainRow1);
  EXPECT_EQ(encode_utf8(rows[1]), kMainRow2);
  EXPECT_EQ(encode_utf8(rows[2]), kMainRow3);
  EXPECT_EQ(encode_utf8(rows[3]), kMainRow4);
  for (int blank : {5, 7, 9, 10, 11, 22, 23, 25})
    EXPECT_EQ(rows[blank - 1], std::u32string(80, U' ')) << "row " << blank << "\n" << s_->dump();
  EXPECT_TRUE(at(6, 15, "ACTION:  A"));
  EXPECT_TRUE(at(6, 36, "MEMLET NO.:"));
  EXPECT_TRUE(at(8, 15, "TIME:   :  "));
  EXPECT_TRUE(at(8, 36, "DAY: "));
  EXPECT_TRUE(at(8, 52, "DATE:   /  /  "));
  EXPECT_TRUE(at(12, 14, kDescriptionTop));
  for (int r = 13; r <= 20; ++r)
    EXPECT_TRUE(at(r, 1, std::string(13, ' ') + "║" + std::string(50, ' ') + "║" +
                             std::string(15, ' ')));
  EXPECT_TRUE(at(21, 14, kDescriptionBottom));
  EXPECT_TRUE(at(24, 1, std::string(14, ' ') + "GO-MEMLET"));

  // Function and cursor keys, with or without modifiers, are not actions;
  // none of them may be taken for Esc, which would end the program.
  for (const char* key : {"F3", "Up", "IC", "Home", "Tab", "PPage", "F12", "C-Up"}) {
    press(key);
    ASSERT_TRUE(message("BEG YOUR PARDON?-HIT ENTER TO CONTINUE")) << key;
    press("Enter");
    ASSERT_TRUE(message("GO-MEMLET")) << key;
    ASSERT_TRUE(cursor_at(6, 24)) << key;
  }
  end_program();
  EXPECT_EQ(TempDir::read_file(dir_.path() + "/GOMEMLET.CTL"), "TEST.DAT\r\n");
  EXPECT_TRUE(TempDir::exists(dir_.path() + "/TEST.DAT"));

  // The next start offers the remembered name; Esc accepts it, and Esc on
  // the main screen ends the program.
  start();
  ASSERT_TRUE(at(21, 35, "TEST.DAT "));
  press("Escape");
  ASSERT_TRUE(main_screen_waiting());
  end_program("Escape");
}

TEST_P(TmuxCompatTest, F1ShowsHelpAndComesBackToTheField) {
  start();
  open_main_screen("TEST.DAT");
  press("F1");
  ASSERT_TRUE(at(1, 1, kHelpTop));
  EXPECT_TRUE(at(2, 1, "║"));
  EXPECT_TRUE(at(2, 80, "║"));
  EXPECT_TRUE(at(24, 1, kHelpBottom));
  // The first line of the help text stands on row 2.
  std::ifstream help(dir_.path() + "/GOMEMLET.HLP", std::ios::binary);
  std::string first;
  if (std::getline(help, first) && !first.empty() && first[0] != '\\') {
    if (!first.empty() && first.back() == '\r') first.pop_back();
    if (first.find('\t') == std::string::npos) {
      first = first.substr(0, 78);
      while (!first.empty() && first.back() == ' ') first.pop_back();
      EXPECT_TRUE(at(2, 2, cp437_to_utf8(first)));
    }
  }
  // Esc leaves the help from the first page, whatever its length.
  press("Escape");
  ASSERT_TRUE(main_screen_waiting());
  EXPECT_TRUE(message("GO-MEMLET"));

  // Paging with Enter to the end comes back as well: one Enter for every
  // wait of the viewer (keys typed ahead wait their turn in the terminal).
  press("F1");
  ASSERT_TRUE(at(1, 1, kHelpTop));
  const int waits = help_waits(dir_.path() + "/GOMEMLET.HLP");
  for (int i = 0; i < waits; ++i) press("Enter");
  ASSERT_TRUE(main_screen_waiting());
  EXPECT_TRUE(at(6, 15, "ACTION:  A"));

  // F1 in a field of an add brings the same field back after the help.
  type("A");
  ASSERT_TRUE(cursor_at(8, 21));
  press("F1");
  ASSERT_TRUE(at(1, 1, kHelpTop));
  press("Escape");
  ASSERT_TRUE(at(1, 1, kMainRow1));
  ASSERT_TRUE(cursor_at(8, 21));
  // Esc in the field gives up the add.
  press("Escape");
  ASSERT_TRUE(main_screen_waiting());
  end_program();
}

TEST_P(TmuxCompatTest, AddWithEditorKeysThenPageForward) {
  start();
  open_main_screen("TEST.DAT");
  ASSERT_NO_FATAL_FAILURE(add_first_memlet());
  EXPECT_TRUE(shows_first_memlet());

  // Esc in the first field gives up an add and gives its number back.
  type("A");
  ASSERT_TRUE(at(6, 48, "     2"));
  ASSERT_TRUE(cursor_at(8, 21));
  press("Escape");
  ASSERT_TRUE(main_screen_waiting());

  // The next add offers the memlet just shown; F4 keeps only "PAY".
  type("A");
  ASSERT_TRUE(at(6, 48, "     2"));
  ASSERT_TRUE(cursor_at(8, 21));
  for (auto [row, col] : std::vector<std::pair<int, int>>{
           {8, 24}, {8, 41}, {8, 58}, {8, 61}, {8, 64}, {13, 15}}) {
    press("Enter");
    ASSERT_TRUE(cursor_at(row, col));
  }
  for (int i = 0; i < 4; ++i) press("Right");
  ASSERT_TRUE(cursor_at(13, 19));
  press("F4");
  ASSERT_TRUE(message("ADDED NEW MEMLET RECORD"));
  ASSERT_TRUE(main_screen_waiting());
  EXPECT_TRUE(at(6, 48, "     2"));
  EXPECT_TRUE(at(13, 15, "PAY" + std::string(47, ' ')));

  // Nothing follows the memlet just added.
  type("F");
  EXPECT_TRUE(message("MEMLET FILE AT END"));
  end_program();

  // After a fresh start, forward page shows the lowest-numbered memlet.
  start();
  ASSERT_TRUE(at(21, 35, "TEST.DAT"));
  press("Enter");
  ASSERT_TRUE(main_screen_waiting());
  type("F");
  EXPECT_TRUE(shows_first_memlet());
  ASSERT_TRUE(cursor_at(6, 24));
  press("Enter");  // Enter repeats the last action
  EXPECT_TRUE(at(6, 48, "     2"));
  EXPECT_TRUE(at(13, 15, "PAY" + std::string(47, ' ')));
  end_program();
}

TEST_P(TmuxCompatTest, ListsTheThingsToDoOnTheScreen) {
  start();
  open_main_screen("TEST.DAT");
  ASSERT_NO_FATAL_FAILURE(add_first_memlet());

  // Esc in the start date goes back to the main screen.
  type("L");
  ASSERT_TRUE(at(9, 15, "     PRODUCE LISTING OF THINGS TO DO BY DAY       "));
  ASSERT_TRUE(cursor_at(17, 36));
  press("Escape");
  ASSERT_TRUE(main_screen_waiting());

  type("L");
  ASSERT_TRUE(at(17, 15, "   ENTER START DATE: "));
  ASSERT_TRUE(cursor_at(17, 36));
  // The request offers today (the program's clock), and knows only the
  // years 1986 to 1998.
  const std::string today = program_date_mmddyy(default_program_date);
  EXPECT_TRUE(at(17, 36, today));
  const int year = std::stoi(std::string(default_program_date.substr(0, 4)));
  if (year < 1986 || year > 1998) {
    press("Enter");
    ASSERT_TRUE(message("INVALID DATE "));
    ASSERT_TRUE(cursor_at(17, 36));
  }
  type("010187");  // six characters end the field
  ASSERT_TRUE(cursor_at(17, 55));
  press("Enter");  // end date blank: the start date alone
  ASSERT_TRUE(at(18, 45, "S"));
  ASSERT_TRUE(cursor_at(18, 45));
  type("S");
  ASSERT_TRUE(at(25, 10, " Press any key to continue.... "));
  press("Enter");
  ASSERT_TRUE(at(1, 1, std::string(12, ' ') + "THINGS TO DO FOR THURSDAY, JANUARY 1,1987"));
  EXPECT_TRUE(at(4, 2, "    (1)" + std::string(9, ' ') + " 9:30   PAY RENT"));
  EXPECT_TRUE(at(25, 10, " Press any key to continue.... "));
  press("Enter");
  ASSERT_TRUE(main_screen_waiting());
  // After a listing, forward page starts again from the lowest number.
  type("F");
  EXPECT_TRUE(shows_first_memlet());
  end_program();
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TmuxCompatTest,
    ::testing::Values(Terminal{"xterm-256color", nullptr, "xterm_256color"},
                      Terminal{"screen-256color", nullptr, "screen_256color"},
                      Terminal{"tmux-256color", nullptr, "tmux_256color"},
                      Terminal{"linux", nullptr, "linux"},
                      Terminal{"xterm-256color", &xterm_sequences(), "xterm_own_keys"},
                      Terminal{"linux", &linux_console_sequences(), "linux_console_keys"}),
    [](const ::testing::TestParamInfo<Terminal>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace gm::test
