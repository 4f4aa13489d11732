// The real program and its terminal: a second copy on the same memlet file,
// a terminal smaller than 80 x 25 (from the start, or shrunk during an
// entry), and a terminal that goes away in the middle of an entry.
#include <gtest/gtest.h>

#include <ostream>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <tuple>
#include <iterator>

#include "support/fakes.h"
#include "support/proof_memlet_file.h"
#include "support/proof_program.h"

namespace gm::test {
namespace {

using namespace std::chrono_literals;

// Upper limit for each single wait on the program, not a delay: a wait returns as soon as its
// condition holds.
constexpr auto kWait = 20000ms;

// Gives each test a fresh directory with a help file, a memlet file and `memlets`, the model of
// what that file should hold. A test updates the model by hand after each acknowledged change,
// then compares it with the file at the end. A change left out of the model fails that comparison.
class TerminalFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    TempDir::write_file("GOMEMLET.HLP", shipped_help());
    for (int n = 1; n <= 12; ++n) memlets.push_back(sample_memlet(n, 13));
    // The control record carries the highest number written, so the next memlet added gets 000013.
    write_memlet_file("M.DAT", memlets, "000012");
  }

  // Sends keys that start at the ACTION field and returns true once the outcome has appeared and
  // the main screen is back, so the next keys land in the ACTION field again. Marking before
  // sending keeps an earlier, identical message from counting. False means the wait ran out.
  bool act(ProofProgram& p, const std::string& keys, std::string_view outcome) {
    p.mark();
    p.pty().send(keys);
    return p.pty().wait_until([&] { return p.seen_since_mark(outcome) && p.main_screen_shown(); },
                              kWait);
  }

  // Every memlet of the model in the file, exactly, and nothing else.
  void expect_file_holds_model(const std::string& where) {
    const MemletFileCheck c = check_memlet_file("M.DAT");
    ASSERT_EQ(c.problems(), "") << where;
    std::map<std::string, std::string> want;
    // Keyed by number, so the order of the model does not matter, but two entries with one number
    // would collapse into the later one.
    for (const auto& m : memlets) want[m.number] = memlet_bytes(m);
    EXPECT_EQ(c.memlets, want) << where;
    // The counter may run ahead of the highest memlet but must not fall behind it, or a number
    // could be given out twice.
    EXPECT_GE(c.last_number(), c.highest_memlet()) << where;
  }

  // Outlives the programs a test body starts: those are locals, destroyed before the fixture's
  // members.
  TempDir dir;
  std::vector<MemletValues> memlets;
};

TEST_F(TerminalFaults, ASecondCopyIsRefusedAndTheFirstGoesOnUnharmed) {
  ProofProgram first(GOMEMLET_BINARY, dir.path());
  ASSERT_TRUE(first.open_main_screen(typed("M.DAT"), kWait));
  MemletValues a{"000013", "08:15", "MON^", "^^^^90", "ADDED BY THE FIRST COPY"};
  ASSERT_TRUE(act(first, ActionKeys::add(a), ack::added)) << first.pty().screen().dump();
  memlets.push_back(a);
  // Taken after the acknowledgement while the first copy is idle, so any difference found later
  // comes from the second copy.
  const std::string before = TempDir::read_file("M.DAT");

  {
    ProofProgram second(GOMEMLET_BINARY, dir.path());
    ASSERT_TRUE(second.pty().wait_for_text(21, "REMINDER FILENAME?: ", kWait));
    second.pty().send(typed("M.DAT"));
    ASSERT_TRUE(second.pty().wait_for_text(1, "ERROR READING CONTROL RECORD", kWait))
        << second.pty().screen().dump();
    // The refusal waits for a key; any further step of the second copy must be its exit.
    second.pty().send("x");
    const auto st = second.pty().wait_for_exit(kWait);
    ASSERT_TRUE(st && st->exited);
    EXPECT_EQ(st->code, 0);
  }
  EXPECT_EQ(TempDir::read_file("M.DAT"), before);

  // Number 000014 follows directly on 000013: the refused copy must not have used up a number.
  MemletValues b{"000014", "", "", "010188", "ADDED AFTER THE SECOND COPY WAS TURNED AWAY"};
  ASSERT_TRUE(act(first, ActionKeys::add(b), ack::added)) << first.pty().screen().dump();
  memlets.push_back(b);
  // Index 2 is memlet 000003, as the model starts at 000001.
  MemletValues changed = memlets[2];
  changed.description = "CHANGED BY THE FIRST COPY";
  ASSERT_TRUE(act(first, ActionKeys::change(changed), ack::changed)) << first.pty().screen().dump();
  memlets[2] = changed;
  ASSERT_TRUE(first.end(kWait));
  expect_file_holds_model("after both copies");
}

struct Size {
  int rows, columns;
};
std::ostream& operator<<(std::ostream& os, const Size& s) {
  return os << s.rows << "x" << s.columns;
}

class SmallTerminal : public TerminalFaults, public ::testing::WithParamInterface<Size> {};

TEST_P(SmallTerminal, EveryActionStillWorksAndTheRunEndsWithCodeZero) {
  // A terminal too small at start is refused; one made small while the
  // program runs, or one whose size is unknown (0 x 0), is not.
  const bool unknown = GetParam().rows == 0 && GetParam().columns == 0;
  // The size has to be in place at the start only for the unknown case; the others start at 25 x
  // 80 and shrink once the filename prompt shows that the start is over.
  ProofProgram p(GOMEMLET_BINARY, dir.path(), unknown ? 0 : 25, unknown ? 0 : 80);
  if (!unknown) {
    ASSERT_TRUE(p.pty().wait_for_text(21, "REMINDER FILENAME?: ", kWait)) << p.pty().screen().dump();
    p.pty().resize(GetParam().rows, GetParam().columns);
  }
  ASSERT_TRUE(p.open_main_screen(typed("M.DAT"), kWait)) << p.pty().screen().dump();
  // The open year makes this memlet fall on December 25 of every year, so the listing for 122590
  // below has something to show.
  MemletValues a{"000013", "23:59", "", "1225^^", "ON A SMALL TERMINAL"};
  ASSERT_TRUE(act(p, ActionKeys::add(a), ack::added)) << p.pty().screen().dump();
  memlets.push_back(a);
  p.pty().send(xterm::f1);
  ASSERT_TRUE(p.pty().wait_for_text(1, "ENTER=MORE HELP", kWait));
  p.pty().send(xterm::esc);
  ASSERT_TRUE(p.pty().wait_until([&] { return p.main_screen_shown(); }, kWait));
  p.mark();
  p.pty().send(ActionKeys::list_one_day("122590"));
  ASSERT_TRUE(p.pty().wait_until([&] { return p.seen_since_mark("Press any key"); }, kWait));
  // Pages through the report, at most 20 times. The screen is checked again after each pump, so
  // that Enter is not sent once the main screen has come back.
  for (int i = 0; i < 20 && !p.main_screen_shown(); ++i) {
    p.pty().pump(100ms);
    if (!p.main_screen_shown()) p.pty().send("\r");
  }
  ASSERT_TRUE(p.main_screen_shown()) << p.pty().screen().dump();
  ASSERT_TRUE(act(p, ActionKeys::delete_memlet("000004"), ack::deleted));
  // Index 3 is memlet 000004; the added memlet sits at the end and shifts nothing before it.
  memlets.erase(memlets.begin() + 3);
  ASSERT_TRUE(p.end(kWait));
  expect_file_holds_model("small terminal");
}

// 24 x 80 and 25 x 79 each fall short by a single row or column, 1 x 1 is the extreme, and 0 x 0
// stands for an unknown size.
INSTANTIATE_TEST_SUITE_P(Sizes, SmallTerminal,
                         ::testing::Values(Size{24, 80}, Size{25, 79}, Size{10, 40}, Size{1, 1},
                                           Size{0, 0}),
                         [](const auto& info) {
                           return std::to_string(info.param.rows) + "x" +
                                  std::to_string(info.param.columns);
                         });

TEST_F(TerminalFaults, ShrinkingTheTerminalDuringAnEntryChangesNothing) {
  ProofProgram p(GOMEMLET_BINARY, dir.path());
  ASSERT_TRUE(p.open_main_screen(typed("M.DAT"), kWait));
  MemletValues a{"000013", "07:00", "", "^^^^^^", "TYPED WHILE THE TERMINAL SHRANK"};
  const std::string keys = ActionKeys::add(a);
  // Half the keys, then the terminal is made 20 x 60 and back (SIGWINCH).
  p.pty().send(keys.substr(0, 12));
  p.pty().pump(100ms);
  // Opens the program's own terminal through its standard input. O_NOCTTY keeps it from becoming
  // the controlling terminal of the test.
  const int tty = ::open(("/proc/" + std::to_string(p.pty().pid()) + "/fd/0").c_str(),
                         O_RDWR | O_NOCTTY);
  ASSERT_GE(tty, 0);
  // The last size restores 25 x 80. The pump after each change gives the program time to react,
  // since pending SIGWINCH signals merge into one.
  for (const auto& [rows, cols] : {std::pair{20, 60}, std::pair{5, 10}, std::pair{25, 80}}) {
    winsize w{};
    w.ws_row = static_cast<unsigned short>(rows);
    w.ws_col = static_cast<unsigned short>(cols);
    ASSERT_EQ(::ioctl(tty, TIOCSWINSZ, &w), 0);
    p.pty().pump(30ms);
  }
  ::close(tty);
  // Continues at the exact key where the first part stopped, so the entry is complete only if the
  // resizes neither dropped nor added a key.
  ASSERT_TRUE(act(p, keys.substr(12), ack::added)) << p.pty().screen().dump();
  memlets.push_back(a);
  ASSERT_TRUE(p.end(kWait));
  expect_file_holds_model("after the resizes");
}

// A terminal that goes away in the middle of an entry: by a hang-up signal,
// or by its master side being closed.
struct CutEntry {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  std::string keys;   // typed at the ACTION field; they end inside an entry
  std::string shows;  // output that tells the entry is under way
  int row = 0, column = 0;  // or where the cursor then waits
};
std::ostream& operator<<(std::ostream& os, const CutEntry& c) { return os << c.name; }

enum class Away { sighup, master_closed };
std::ostream& operator<<(std::ostream& os, Away a) {
  return os << (a == Away::sighup ? "SIGHUP" : "master closed");
}

class TerminalGoesAway
    : public TerminalFaults,
      public ::testing::WithParamInterface<std::tuple<CutEntry, Away>> {};

TEST_P(TerminalGoesAway, EndsWithCodeZeroAndStoresNothingHalfDone) {
  const auto& [cut, away] = GetParam();
  ProofProgram p(GOMEMLET_BINARY, dir.path());
  ASSERT_TRUE(p.open_main_screen(typed("M.DAT"), kWait));
  // One acknowledged change first, so there is something to keep.
  MemletValues a{"000013", "", "", "^^^^^^", "ACKNOWLEDGED BEFORE THE HANG-UP"};
  ASSERT_TRUE(act(p, ActionKeys::add(a), ack::added));
  memlets.push_back(a);
  p.mark();
  p.pty().send(cut.keys);
  // The terminal must not go away before the entry is really under way, or the test would cut the
  // main screen instead.
  ASSERT_TRUE(p.pty().wait_until(
      [&] {
        // The raw output catches a text that has since been overwritten; the screen rows catch one
        // that was drawn in pieces with cursor movements in between.
        if (!cut.shows.empty()) {
          if (p.seen_since_mark(cut.shows)) return true;
          for (int row = 1; row <= 25; ++row)
            if (p.pty().screen().row_text(row).find(cut.shows) != std::string::npos) return true;
          return false;
        }
        return p.pty().screen().cursor_row() == cut.row &&
               p.pty().screen().cursor_column() == cut.column;
      },
      kWait))
      << p.pty().screen().dump();
  p.pty().pump(60ms);
  if (away == Away::sighup) {
    // Only the signal arrives here; the terminal itself still works.
    p.pty().kill(SIGHUP);
  } else {
    p.pty().hang_up();
  }
  const auto st = p.pty().wait_for_exit(kWait);
  ASSERT_TRUE(st) << "still running after the terminal went away";
  // An unhandled SIGHUP would end the process by signal, which this tells apart from an orderly
  // exit. A failure here still lets the file be checked.
  EXPECT_TRUE(st->exited) << "signal " << st->signal;
  EXPECT_EQ(st->code, 0);
  // Expects the twelve memlets and the acknowledged one. For the cut change and deletion, 000003
  // and 000005 must be there unaltered.
  expect_file_holds_model(cut.name);
}

// Has no number because it must never be stored; it only supplies keys and never enters the model.
const MemletValues kHalfTyped{"", "10:30", "TUE2", "^^^^^^", "HALF TYPED, NEVER SAVED"};

INSTANTIATE_TEST_SUITE_P(
    Entries, TerminalGoesAway,
    ::testing::Combine(
        ::testing::Values(
            CutEntry{"AddInTheEditor",
                     [] {
                       std::string k = ActionKeys::add(kHalfTyped);
                       // Takes off the three bytes of F4 and the last 8 characters, so the
                       // description stops at "HALF TYPED, NEV", which still contains the text
                       // waited for.
                       return k.substr(0, k.size() - 3 - 8);  // before F4, mid-description
                     }(),
                     "HALF TYPED"},
            CutEntry{"AddInTheDateEntry", "A1030TUE2" "^^", "", 8, 61},
            CutEntry{"ChangeInTheTimeEntry", "C000003\r1", "", 8, 22},
            CutEntry{"DeleteAtTheConfirmation", "D000005\r", "CONFIRM DELETE"},
            CutEntry{"ListingRequest", "L0101", "PRODUCE LISTING"},
            CutEntry{"ReportPause", ActionKeys::list_one_day("010188"), "Press any key"},
            CutEntry{"PurgeDate", "P01", "PURGE MEMLET FILE"},
            CutEntry{"HelpPage", std::string(xterm::f1), "ENTER=MORE HELP"},
            CutEntry{"WrongKeyPause", "\t", "BEG YOUR PARDON"}),
        ::testing::Values(Away::sighup, Away::master_closed)),
    [](const auto& info) {
      // Joins entry and ending, as in HelpPageSighup. The printed form "master closed" would not
      // do, as a test name cannot contain a space.
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == Away::sighup ? "Sighup" : "MasterClosed");
    });

}  // namespace
}  // namespace gm::test
