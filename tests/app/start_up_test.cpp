/*
 * Runs the program from the file name prompt to shutdown with scripted keys and real files in the
 * test's directory. The control file GOMEMLET.CTL remembers the memlet file's name; start-up
 * offers that name, writes back the accepted one, and opens or creates the file, or else shows an
 * error, waits for one key and ends. Tests queue the keys, run, and then look at the files, the
 * state and the screen. A second run is a new RunState on the same console and file layer, and the
 * first state's memlet file has to be closed before it.
 */
#include "app/start_up.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "keyed_file/keyed_file.h"
#include "ui/terminal.h"
#include "support/test_run.h"
#include "screen_text.h"
#include "support/test_names.h"

namespace gm::test {
namespace {

namespace fs = std::filesystem;

// Exactly 28 characters, which is why the tests read 28 columns of row 1 and compare without
// padding.
const std::string kControlError = "ERROR READING CONTROL RECORD";

// The screen as it stood when the first key was asked for.
struct FirstKeySnapshot {
  // Holds a copy, since the console's own screen goes on changing. It stays empty if no key was
  // asked for, so tests assert it before use.
  std::optional<ScreenModel> screen;
  // Takes over the console's before_read hook, replacing one set earlier. The hook keeps a pointer
  // to this object, which must therefore live as long as the console still reads keys.
  void watch(ScriptedConsole& console) {
    console.before_read = [this](ScriptedConsole& c) {
      if (!screen) screen = c.screen();
    };
  }
};

// Puts expected names in the order of TempDir::names(). Strings compare by unsigned bytes, so
// "Caf..." comes before "GOMEMLET.CTL", but a name that begins with the byte C3 comes after it.
std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Two switches mean raw mode went on once and off once; the count also catches a needless extra
// switch that the final state would hide.
void expect_console_restored(const TestRun& run) {
  EXPECT_FALSE(run.console.raw());
  EXPECT_EQ(run.console.raw_switches(), 2);
}

TEST(StartUp, FirstRunInAnEmptyDirectoryCreatesBothFiles) {
  TestRun run;
  FirstKeySnapshot first;
  first.watch(run.console);
  // The name is shorter than the field of 30, so Enter has to end it. The E then ends the main
  // screen.
  run.console.type("MEMLETS.DAT").press(keys::enter).type("E");
  EXPECT_EQ(run_program(*run.state), 0);
  ASSERT_TRUE(first.screen);
  // Without a control file there is no name to offer, so the field is blank and the cursor waits
  // at its first column.
  EXPECT_EQ(first.screen->text(21, 35, 30), std::string(30, ' '));
  EXPECT_EQ(first.screen->cursor_row(), 21);
  EXPECT_EQ(first.screen->cursor_column(), 35);
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), "MEMLETS.DAT\r\n");
  EXPECT_EQ(run.records(), std::vector<std::string>{initial_control_record()});
  EXPECT_EQ(run.state->memlet.last_memlet_number.str(), "000000");
  EXPECT_EQ(TempDir::names(), (std::vector<std::string>{"GOMEMLET.CTL", "MEMLETS.DAT"}));
  expect_console_restored(run);
}

TEST(StartUp, TheNewControlRecordIsExactlyThirtyBytes) {
  TestRun run;
  run.console.type("NEW.DAT").press(keys::enter).type("E");
  run_program(*run.state);
  // Opened separately once run_program has closed the file, so the record is read from disk and
  // not from the program's state.
  KeyedFile f(*run.files, Durability::scratch);
  ASSERT_TRUE(f.open_input("NEW.DAT", memlet_key_length).ok());
  std::string record;
  ASSERT_TRUE(f.read("000000", record).ok());
  // 12 + 14 + 3 + 1 = 30 bytes. The zero bytes are given by count because a plain literal would
  // end at the first one. The first six characters are the key 000000 used for the read.
  EXPECT_EQ(record, std::string("000000000000") + std::string(14, '\0') + "001" + std::string(1, '\0'));
  EXPECT_EQ(record.size(), 30u);
}

TEST(StartUp, SecondRunOffersTheRememberedNameAndKeepsTheFiles) {
  TestRun run;
  run.open_memlets({{"000004", "09:05", "", "^^15^^", "PAY THE RENT"}}, "000004");
  // The file must be free before the second state opens it, as an open memlet file may be locked
  // against another open.
  run.state->memlet.memlet_file.close();
  TempDir::write_file("GOMEMLET.CTL", "MEMLETS.DAT\r\n");
  // Kept to show that a run which only starts and ends leaves the memlet file the same byte for
  // byte.
  const std::string before = TempDir::read_file("MEMLETS.DAT");

  // Stands for the next start of the program: nothing carries over in memory, so the name and the
  // last number must come from the files.
  RunState s(run.console, run.clock, run.printer, *run.files);
  FirstKeySnapshot first;
  first.watch(run.console);
  run.console.press(keys::enter).type("E");
  EXPECT_EQ(run_program(s), 0);
  ASSERT_TRUE(first.screen);
  EXPECT_EQ(first.screen->text(21, 35, 30), Field<30>("MEMLETS.DAT").str());
  EXPECT_EQ(first.screen->attr(21, 35), Attribute::normal);
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), "MEMLETS.DAT\r\n");
  EXPECT_EQ(s.memlet.last_memlet_number.str(), "000004");
  EXPECT_EQ(TempDir::read_file("MEMLETS.DAT"), before);
  EXPECT_EQ(s.memlet_file_name.str(), Field<30>("MEMLETS.DAT").str());
}

TEST(StartUp, LeavesTheRecordAreaBlankAndTheNextForwardPageAtTheFirstMemlet) {
  TestRun run;
  run.open_memlets({{"000002", "", "", "^^^^^^", "SECOND"}, {"000007", "", "", "^^^^^^", "SEVENTH"}});
  run.state->memlet.memlet_file.close();
  RunState s(run.console, run.clock, run.printer, *run.files);
  TempDir::write_file("GOMEMLET.CTL", "MEMLETS.DAT\r\n");
  run.console.press(keys::enter);
  // start_up is called directly, because run_program would have closed the file before its read
  // position and the record area could be looked at.
  ASSERT_TRUE(start_up(s));
  EXPECT_EQ(std::string(s.memlet.current_memlet.bytes(), MemletRecord::max_length),
            std::string(MemletRecord::max_length, ' '));
  std::string record;
  // The first read_next must give memlet 000002. The control record has the lower key 000000, so
  // start-up has to leave the position behind it.
  ASSERT_TRUE(s.memlet.memlet_file.read_next(record).ok());
  EXPECT_EQ(record.substr(0, 6), "000002");
  EXPECT_TRUE(run.console.raw());
  // Without run_program the test has to end the session itself; this is what switches raw mode off
  // again.
  shut_down(s);
  EXPECT_FALSE(run.console.raw());
}

TEST(StartUp, OvertypingKeepsTheTailOfTheLongerName) {
  TestRun run;
  TempDir::write_file("GOMEMLET.CTL", "MEMLETS.DAT\r\n");
  // Typing overwrites cell by cell and Enter takes the whole field: WORK covers MEML, and ETS.DAT
  // remains, which gives WORKETS.DAT.
  run.console.type("WORK").press(keys::enter).type("E");
  run_program(*run.state);
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), "WORKETS.DAT\r\n");
  EXPECT_TRUE(TempDir::exists("WORKETS.DAT"));
  EXPECT_FALSE(TempDir::exists("MEMLETS.DAT"));
}

// The prompt holds code page 437 characters, 30 of them; the file system
// and the control file get the name in UTF-8.
TEST(StartUp, ATypedNameBecomesItsUtf8NameOnDiskAndIsOfferedAgain) {
  // One cp437 byte may need two or three bytes in UTF-8: 82 becomes C3 A9, and CD becomes E2 95
  // 90. The first name has 14 characters on the screen and 21 bytes on disk.
  struct NameCase {
    std::string typed;  // code page 437
    std::string on_disk;
  };
  const NameCase cases[] = {
      {"Caf\x82-\x81\xE1\xA4\x8E\xCD.DAT", "Caf\xC3\xA9-\xC3\xBC\xC3\x9F\xC3\xB1\xC3\x84\xE2\x95\x90.DAT"},
      // Thirty characters fill the field, whatever their UTF-8 length.
      {std::string(30, '\x82'), [] {
         // Thirty characters of two bytes each give a 60-byte name, so a limit of 30 counted in
         // bytes would cut it.
         std::string n;
         for (int i = 0; i < 30; ++i) n += "\xC3\xA9";
         return n;
       }()},
  };
  for (const NameCase& c : cases) {
    TestRun run;
    run.console.type(c.typed);
    // The thirtieth character ends the entry by itself. An Enter after it would reach the main
    // screen and start an add instead.
    if (c.typed.size() < 30) run.console.press(keys::enter);
    run.console.type("E");
    EXPECT_EQ(run_program(*run.state), 0);
    EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), c.on_disk + "\r\n");
    EXPECT_EQ(TempDir::names(), sorted({"GOMEMLET.CTL", c.on_disk}));
    EXPECT_EQ(run.records(c.on_disk), std::vector<std::string>{initial_control_record()});

    // The second run has to turn the UTF-8 name in the control file back into cp437 for the
    // prompt. Nothing is typed, so Enter is needed for the full-length name too.
    RunState again(run.console, run.clock, run.printer, *run.files);
    FirstKeySnapshot first;
    first.watch(run.console);
    run.console.press(keys::enter).type("E");
    EXPECT_EQ(run_program(again), 0);
    ASSERT_TRUE(first.screen);
    EXPECT_EQ(first.screen->text(21, 35, 30), Field<30>(c.typed).str());
    EXPECT_EQ(again.memlet_file_name.str(), Field<30>(c.typed).str());
    EXPECT_EQ(TempDir::names(), sorted({"GOMEMLET.CTL", c.on_disk}));
  }
}

// An older build wrote the control file and named the memlet file in code
// page 437 bytes: the same file is opened, and nothing new is made beside it.
TEST(StartUp, AMemletFileNamedByAnOlderBuildIsStillOpened) {
  const std::string old_name = "Caf\x82 M\x81ller.DAT";
  TestRun run;
  run.open_memlets({{"000004", "09:05", "", "^^15^^", "PAY THE RENT"}}, "000004", old_name);
  run.state->memlet.memlet_file.close();
  TempDir::write_file("GOMEMLET.CTL", old_name + "\r\n");
  const std::string before = TempDir::read_file(old_name);

  RunState s(run.console, run.clock, run.printer, *run.files);
  run.console.press(keys::enter).type("E");
  EXPECT_EQ(run_program(s), 0);
  EXPECT_EQ(s.memlet.last_memlet_number.str(), "000004");
  // A file newly created under the UTF-8 form of the name would show up as a third entry here.
  EXPECT_EQ(TempDir::names(), sorted({"GOMEMLET.CTL", old_name}));
  EXPECT_EQ(TempDir::read_file(old_name), before);
  // The name it was opened under, which leads to it again.
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), old_name + "\r\n");

  // Once a file has the UTF-8 name, that one is the memlet file.
  run.open_memlets({{"000009", "", "", "^^^^^^", "NEW"}}, "000009", "Caf\xC3\xA9 M\xC3\xBCller.DAT");
  run.state->memlet.memlet_file.close();
  RunState t(run.console, run.clock, run.printer, *run.files);
  // The control file still holds the old bytes, and both files exist now. The last number tells
  // which one was opened: 000009 belongs to the UTF-8 name, 000004 to the old one.
  run.console.press(keys::enter).type("E");
  EXPECT_EQ(run_program(t), 0);
  EXPECT_EQ(t.memlet.last_memlet_number.str(), "000009");
  EXPECT_EQ(TempDir::read_file(old_name), before);
}

class PromptEndKey : public ::testing::TestWithParam<Key> {};

// Each of these keys must end the prompt just as Enter does, keeping the offered name. F1 in
// particular must not open the help here.
TEST_P(PromptEndKey, AcceptsTheNameLikeEnter) {
  TestRun run;
  TempDir::write_file("GOMEMLET.CTL", "MEMLETS.DAT\r\n");
  std::string row1_at_last_key;
  // Overwritten at every read, so what remains is the top row as it stood when the last key, the
  // E, was asked for.
  run.console.before_read = [&](ScriptedConsole& c) { row1_at_last_key = c.screen().text(1, 1, 12); };
  run.console.press(GetParam()).type("E");
  EXPECT_EQ(run_program(*run.state), 0);
  EXPECT_EQ(run.records(), std::vector<std::string>{initial_control_record()});
  // The E was read by the main screen, not by help or an error pause.
  EXPECT_EQ(row1_at_last_key, cp437("╔═════════  "));
  EXPECT_EQ(run.console.keys_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Keys, PromptEndKey, ::testing::Values(keys::esc, keys::f1, keys::tab, keys::f3),
                         [](const auto& info) { return key_name(info.param); });

TEST(StartUp, BlankNameEndsWithTheControlRecordErrorAfterOneKey) {
  TestRun run;
  std::vector<std::string> row1;
  run.console.before_read = [&](ScriptedConsole& c) { row1.push_back(c.screen().text(1, 1, 28)); };
  // Enter accepts the blank name, k answers the pause after the error, and E must be left over
  // because the main screen is not reached.
  run.console.press(keys::enter).type("k").type("E");
  EXPECT_EQ(run_program(*run.state), 0);
  ASSERT_EQ(row1.size(), 2u);
  EXPECT_EQ(row1[1], kControlError);
  EXPECT_EQ(run.console.keys_left(), 1u);
  // The blank name is written back before the memlet file is tried, and its trailing blanks are
  // dropped, so only the line end remains.
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), "\r\n");
  EXPECT_EQ(TempDir::names(), std::vector<std::string>{"GOMEMLET.CTL"});
  expect_console_restored(run);
  // The run stops at the error: no screen is cleared after it.
  EXPECT_EQ(run.screen().text(1, 1, 28), kControlError);
}

TEST(WelcomeScreen, BoxTextAndPromptInTheirPlaces) {
  TestRun run;
  FirstKeySnapshot first;
  first.watch(run.console);
  TempDir::write_file("GOMEMLET.CTL", "A.DAT\r\n");
  run.console.press(keys::esc).type("E");
  run_program(*run.state);
  ASSERT_TRUE(first.screen);
  const ScreenModel& sc = *first.screen;
  // 49 dashes and a blank fill the 50 columns between the side bars.
  const std::string rule = std::string(49, '-') + " ";
  EXPECT_EQ(sc.text(2, 14, 52), cp437("╔" + repeat("═", 50) + "╗"));
  for (int r = 3; r <= 16; ++r) {
    EXPECT_EQ(sc.text(r, 14, 1), cp437("║")) << r;
    EXPECT_EQ(sc.text(r, 65, 1), cp437("║")) << r;
  }
  EXPECT_EQ(sc.text(17, 14, 52), cp437("╚" + repeat("═", 50) + "╝"));
  EXPECT_EQ(sc.text(3, 15, 50), "            Welcome to  GO-MEMLET                 ");
  EXPECT_EQ(sc.text(4, 15, 50), "                 Version 1.1                      ");
  EXPECT_EQ(sc.text(5, 15, 50), rule);
  EXPECT_EQ(sc.text(6, 15, 50), "  Handy reminder program. Easily maintains and    ");
  EXPECT_EQ(sc.text(7, 15, 50), "        lists all your things to do by day.       ");
  EXPECT_EQ(sc.text(8, 15, 50), rule);
  EXPECT_EQ(sc.text(11, 15, 50), rule);
  // For the notice rows only the presence of some text is checked here, so their wording can
  // change without touching this loop.
  for (int r : {9, 10, 12, 13, 14, 15, 16})
    EXPECT_NE(sc.text(r, 15, 50), std::string(50, ' ')) << "notice row " << r;
  // F1 does not give help at the file name prompt, so the notice promises
  // it only for the fields that come after it.
  std::string notice;
  // The rows are joined without a separator, so the blanks that fill up one row stand inside the
  // phrase searched for below: "After this", five blanks, "prompt".
  for (int r = 12; r <= 16; ++r) notice += sc.text(r, 15, 50);
  EXPECT_NE(notice.find("After this     prompt, press F1"), std::string::npos) << notice;
  EXPECT_EQ(sc.text(20, 14, 52), cp437("╔" + repeat("═", 50) + "╗"));
  // The bar and the 20 characters of the label fill columns 14 to 34, so the field starts at
  // column 35, and 1 + 20 + 30 + 1 makes the 52 cells of the box.
  EXPECT_EQ(sc.text(21, 14, 52), cp437("║REMINDER FILENAME?: ") + Field<30>("A.DAT").str() + cp437("║"));
  EXPECT_EQ(sc.text(22, 14, 52), cp437("╚" + repeat("═", 50) + "╝"));
  for (int r : {1, 18, 19, 23, 24, 25}) EXPECT_EQ(sc.row_text(r), std::string(80, ' ')) << "row " << r;
  EXPECT_TRUE(sc.all_attr(21, 1, 80, Attribute::normal));
  EXPECT_EQ(run.state->screen.message_text.str(), std::string(banner_text));
  EXPECT_TRUE(sc.unexpected().empty());
}

TEST(Banner, IsTheProgramNameAndFiftyTwoWide) {
  // The width is fixed by the message line, where the banner stands between 14 blanks on either
  // side: 14 + 52 + 14 = 80.
  EXPECT_EQ(banner_text.size(), 52u);
  EXPECT_EQ(banner_text.substr(0, 9), "GO-MEMLET");
}

TEST(ShutDown, EAndEscClearTheScreenAndRestoreTheConsole) {
  // Each way to end gets a fresh TestRun, so the counts of clears and switches start from zero.
  for (Key end : {Key::character('E'), Key::character('e'), keys::esc}) {
    TestRun run;
    run.console.type("M.DAT").press(keys::enter).press(end);
    EXPECT_EQ(run_program(*run.state), 0);
    expect_console_restored(run);
    EXPECT_EQ(run.screen().clears(), 3);  // welcome, main screen, shutdown
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(run.screen().row_text(r), std::string(80, ' '));
    EXPECT_FALSE(run.state->memlet.memlet_file.is_open());
  }
}


// Notes, at each switch of raw mode, how much had been written and how many
// keys had been read by then.
class SwitchWatchingConsole : public ScriptedConsole {
 public:
  // One entry for each call of set_raw, including a call that would not change the mode. The first
  // row is kept to tell which screen stood at that moment.
  struct Switch {
    bool on;
    std::size_t written;
    int keys_read;
    std::string row1;
  };
  std::vector<Switch> switches;
  // The entry is made before the base class acts, so it holds the state just before the switch.
  void set_raw(bool on) override {
    switches.push_back({on, output().size(), key_reads(), screen().text(1, 1, 28)});
    ScriptedConsole::set_raw(on);
  }
};

// Raw mode comes before the first byte on the screen and goes only after
// the last: the clear of the end, or the key read at the control record
// error, both still happen in raw mode.
TEST(ConsoleMode, RawBeforeTheFirstOutputAndOffOnlyAfterTheLast) {
  struct Case {
    const char* name;
    std::string name_typed;
    bool starts;
  };
  for (const Case& c : {Case{"ends with E", "M.DAT", true}, Case{"blank name", "", false}}) {
    SCOPED_TRACE(c.name);
    TestRun run;
    SwitchWatchingConsole console;
    // An empty string types nothing, so the blank case begins with Enter. The X at the end is one
    // key more than either run needs and shows whether anything reads on after the end.
    console.type(c.name_typed).press(keys::enter).type(c.starts ? "E" : "k").type("X");
    RunState s(console, run.clock, run.printer, *run.files);
    EXPECT_EQ(run_program(s), 0);
    ASSERT_EQ(console.switches.size(), 2u);
    EXPECT_TRUE(console.switches[0].on);
    EXPECT_EQ(console.switches[0].written, 0u);
    EXPECT_FALSE(console.switches[1].on);
    // Equal sizes mean that nothing was written once raw mode was off.
    EXPECT_EQ(console.switches[1].written, console.output().size());
    // No key is read once raw mode is off; the X is left.
    EXPECT_EQ(console.switches[1].keys_read, console.key_reads());
    EXPECT_EQ(console.keys_left(), 1u);
    if (c.starts) {
      // The last bytes must be the escape sequence that clears the display and a line end, both
      // still sent in raw mode.
      EXPECT_TRUE(console.output().ends_with("\x1b[2J\r\n"));
      EXPECT_FALSE(s.memlet.memlet_file.is_open());
    } else {
      EXPECT_EQ(console.switches[1].row1, kControlError);
    }
  }
}
TEST(EndOfInput, AtThePromptEndsCleanlyAndKeepsTheRememberedName) {
  TestRun run;
  TempDir::write_file("GOMEMLET.CTL", "MEMLETS.DAT\r\n");
  run.console.type("WO");  // then the keyboard goes away
  EXPECT_EQ(run_program(*run.state), 0);
  expect_console_restored(run);
  // The name is written only once it has been accepted. WO alone must neither change the control
  // file nor create WOMLETS.DAT, the name the field held when the keys ran out.
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), "MEMLETS.DAT\r\n");
  EXPECT_EQ(TempDir::names(), std::vector<std::string>{"GOMEMLET.CTL"});
}

TEST(EndOfInput, OnTheMainScreenEndsAsEDoes) {
  TestRun run;
  run.console.type("M.DAT").press(keys::enter);
  EXPECT_EQ(run_program(*run.state), 0);
  expect_console_restored(run);
  // The same three clears as after E: welcome, main screen and shutdown.
  EXPECT_EQ(run.screen().clears(), 3);
  EXPECT_FALSE(run.state->memlet.memlet_file.is_open());
}

TEST(EndOfInput, InTheMiddleOfAnAddStoresNothing) {
  TestRun run;
  // The keys run out inside the add. An add takes its number in memory before anything is typed,
  // so the unchanged control record shows that this number did not reach the file either.
  run.console.type("M.DAT").press(keys::enter).type("A").type("1030").type("MON^").type("0101");
  EXPECT_EQ(run_program(*run.state), 0);
  expect_console_restored(run);
  EXPECT_EQ(run.records("M.DAT"), std::vector<std::string>{initial_control_record()});
}

TEST(EndOfInput, AtTheErrorPauseStillRestoresTheConsole) {
  TestRun run;
  // The end of input comes while the error waits for its key, and the console must be restored on
  // that way out as well.
  run.console.press(keys::enter);  // blank name, then no key for the pause
  EXPECT_EQ(run_program(*run.state), 0);
  expect_console_restored(run);
  EXPECT_EQ(run.screen().text(1, 1, 28), kControlError);
}

// A memlet file name that start-up must refuse without touching what is there.
struct RefusedCase {
  const char* name;
  // Run after the TestRun is made, so that the relative names land in that test's directory.
  std::function<void()> prepare;
  std::string file_name;
};

// GoogleTest finds this by its name and uses it to print the parameter; otherwise it would show
// the raw bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedMemletFile : public ::testing::TestWithParam<RefusedCase> {};

// Describes what stands under a name, for comparison before and after the run: nothing, a
// directory with its entries, or the content of a file.
std::string fingerprint(const std::string& name) {
  std::error_code ec;
  // symlink_status does not follow a link, so a dangling link counts as present and is not
  // mistaken for a missing file.
  const auto st = fs::symlink_status(name, ec);
  if (ec || st.type() == fs::file_type::not_found) return "<none>";
  if (st.type() == fs::file_type::directory) {
    std::string out = "<dir>";
    for (const auto& e : fs::directory_iterator(name)) out += " " + e.path().filename().string();
    return out;
  }
  return TempDir::read_file(name);
}

TEST_P(RefusedMemletFile, ShowsTheErrorAndLeavesItAlone) {
  const RefusedCase& c = GetParam();
  TestRun run;
  c.prepare();
  TempDir::write_file("GOMEMLET.CTL", c.file_name + "\r\n");
  const std::string before = fingerprint(c.file_name);
  // Listed after the control file is written, so the only accepted result is that no name appears
  // or disappears during the run.
  const auto listing = TempDir::names();
  std::vector<std::string> row1;
  run.console.before_read = [&](ScriptedConsole& con) { row1.push_back(con.screen().text(1, 1, 28)); };
  run.console.press(keys::enter).type("k").type("E");
  EXPECT_EQ(run_program(*run.state), 0);
  ASSERT_EQ(row1.size(), 2u);
  EXPECT_EQ(row1[1], kControlError);
  EXPECT_EQ(run.console.keys_left(), 1u);
  expect_console_restored(run);
  EXPECT_FALSE(run.state->memlet.memlet_file.is_open());
  EXPECT_EQ(fingerprint(c.file_name), before);
  EXPECT_EQ(TempDir::names(), listing);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedMemletFile,
    ::testing::Values(
        RefusedCase{"Directory", [] { fs::create_directory("MEMDIR"); }, "MEMDIR"},
        RefusedCase{"DirectoryWithAFile",
                    [] {
                      fs::create_directory("MEMDIR");
                      TempDir::write_file("MEMDIR/keep.txt", "keep");
                    },
                    "MEMDIR"},
        RefusedCase{"MissingDirectory", [] {}, "NODIR/MEMLETS.DAT"},
        RefusedCase{"PathThroughAFile", [] { TempDir::write_file("PLAIN", "x"); }, "PLAIN/MEMLETS.DAT"},
        RefusedCase{"NotAMemletFile",
                    [] { TempDir::write_file("LETTER.TXT", "Dear Sir,\r\nthis is not a memlet file.\r\n"); },
                    "LETTER.TXT"},
        RefusedCase{"EmptyFile", [] { TempDir::write_file("EMPTY.DAT", ""); }, "EMPTY.DAT"},
        RefusedCase{"BinaryGarbage",
                    [] {
                      std::string junk;
                      // The factor is odd, so the low byte takes all 256 values before it repeats:
                      // 0, 239, 222 and so on. The junk is the same in every run.
                      for (int i = 0; i < 5000; ++i) junk.push_back(static_cast<char>((i * 7919) & 0xFF));
                      TempDir::write_file("JUNK.DAT", junk);
                    },
                    "JUNK.DAT"},
        RefusedCase{"KeyedFileWithoutControlRecord",
                    [] {
                      // Builds a proper keyed file that has a memlet but no record 000000, so the
                      // refusal must come from the missing control record and not from the file's
                      // format.
                      PosixFileLayer files;
                      KeyedFile f(files, Durability::scratch);
                      (void)f.open_output("NOCTL.DAT", memlet_key_length);
                      (void)f.write(memlet_bytes({"000001", "", "", "^^^^^^", "ORPHAN"}));
                      (void)f.close();
                    },
                    "NOCTL.DAT"},
        RefusedCase{"DanglingLink", [] { fs::create_symlink("NOWHERE/X", "LINK.DAT"); }, "LINK.DAT"}),
    [](const auto& info) { return info.param.name; });

TEST(StartUp, AFileHeldByAnotherCopyIsRefusedAndUntouched) {
  TestRun run;
  run.open_memlets({{"000001", "", "", "^^^^^^", "MINE"}});
  run.state->memlet.memlet_file.close();
  KeyedFile other(*run.files, Durability::synced);
  // Stays open during the whole run and plays the other copy of the program.
  ASSERT_TRUE(other.open_io("MEMLETS.DAT", memlet_key_length).ok());
  {
    // Tries whether a second open is refused at all; where it is not, there is nothing to test and
    // the test is skipped. The block ends the probe's life before the program starts.
    KeyedFile probe(*run.files, Durability::synced);
    if (probe.open_io("MEMLETS.DAT", memlet_key_length).ok()) GTEST_SKIP() << "the keyed file does not lock";
  }
  const std::string before = TempDir::read_file("MEMLETS.DAT");
  RunState s(run.console, run.clock, run.printer, *run.files);
  TempDir::write_file("GOMEMLET.CTL", "MEMLETS.DAT\r\n");
  run.console.press(keys::enter).type("k");
  EXPECT_EQ(run_program(s), 0);
  EXPECT_EQ(run.screen().text(1, 1, 28), kControlError);
  EXPECT_EQ(TempDir::read_file("MEMLETS.DAT"), before);
  std::string record;
  // The holder can still read its record, so the refused start did not disturb the open file.
  EXPECT_TRUE(other.read("000001", record).ok());
}

TEST(StartUp, AnUnreadableFileIsRefusedAndUntouched) {
  // Root may read a file whatever its mode says, so the refusal could not be brought about.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TestRun run;
  run.open_memlets({{"000001", "", "", "^^^^^^", "MINE"}});
  run.state->memlet.memlet_file.close();
  // Read while it is still allowed: mode 0200 below leaves the owner only writing, and 0600 gives
  // reading back for the comparison at the end.
  const std::string before = TempDir::read_file("MEMLETS.DAT");
  ::chmod("MEMLETS.DAT", 0200);
  RunState s(run.console, run.clock, run.printer, *run.files);
  TempDir::write_file("GOMEMLET.CTL", "MEMLETS.DAT\r\n");
  run.console.press(keys::enter).type("k");
  EXPECT_EQ(run_program(s), 0);
  EXPECT_EQ(run.screen().text(1, 1, 28), kControlError);
  ::chmod("MEMLETS.DAT", 0600);
  EXPECT_EQ(TempDir::read_file("MEMLETS.DAT"), before);
}

TEST(StartUp, ANameWithAZeroByteOpensNoOtherFile) {
  TestRun run;
  // The length 7 is given because the literal holds a zero byte: A, B, zero, C, D and the line
  // end. Without it the string would stop after AB.
  TempDir::write_file("GOMEMLET.CTL", std::string("AB\0CD\r\n", 7));
  run.console.press(keys::enter).type("k");
  EXPECT_EQ(run_program(*run.state), 0);
  EXPECT_EQ(run.screen().text(1, 1, 28), kControlError);
  // A path handed to the system as a C string ends at the zero byte, so a name passed on unchecked
  // would have created AB.
  EXPECT_FALSE(TempDir::exists("AB"));
}

TEST(StartUp, AControlFileThatCannotBeWrittenIsNotReported) {
  TestRun run;
  // A directory under the control file's name makes writing it fail even for root, where taking
  // away permissions would not.
  fs::create_directory("GOMEMLET.CTL");
  run.console.type("M.DAT").press(keys::enter).type("E");
  EXPECT_EQ(run_program(*run.state), 0);
  EXPECT_TRUE(fs::is_directory("GOMEMLET.CTL"));
  EXPECT_EQ(run.records("M.DAT"), std::vector<std::string>{initial_control_record()});
  // The name is simply not remembered. The session goes on with M.DAT, and no error text may
  // appear at any point of the output.
  EXPECT_EQ(run.console.output().find("ERROR"), std::string::npos);
}

}  // namespace
}  // namespace gm::test
