// The century of a memlet file through the tool: shown, changed all at
// once (a crash at any call leaves the file wholly of one century), and
// read by every command where a year appears.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fakes.h"
#include "support/fault_file_layer.h"
#include "support/pty_session.h"
#include "support/test_run.h"
#include "support/tool_files.h"

namespace gm::tool::testing {
namespace {

using namespace std::chrono_literals;
using test::MemletValues;

// The optional weekday and time come last, so most memlets can be written with number, date and
// text.
std::string memlet(const std::string& number, const std::string& mmddyy, const std::string& text,
                   const std::string& day = "", const std::string& time = "") {
  // memlet_bytes takes the fields in another order (time and weekday before the date), so they are
  // rearranged here. Swapped arguments would still compile, since they are all strings.
  return test::memlet_bytes({number, time, day, mmddyy, text});
}

// A file as it can be read: its format level and its records, the control
// record first; level 0 when it cannot be opened.
struct FileState {
  std::uint16_t level = 0;
  std::vector<std::string> records;
  // Compares the level and then the records in their order, so a lost, added, moved or altered
  // record makes two states differ.
  bool operator==(const FileState&) const = default;
};

// Opens the file through its own PosixFileLayer, not the one under test, so after a simulated
// crash it reports what is really on disk.
FileState state_of(const std::string& path) {
  PosixFileLayer files;
  KeyedFile f(files, Durability::scratch);
  FileState s;
  if (!f.open_input(path, memlet_key_length).ok()) return s;
  s.level = f.format_level();
  std::string r;
  (void)f.start_not_less(std::string(memlet_key_length, '\0'));
  while (f.read_next(r).ok()) s.records.push_back(r);
  // The loop stops at the first read that fails, for whatever reason. A file damaged in the middle
  // therefore gives fewer records and compares unequal to the expected state.
  return s;
}

// Whether a build that knows only the first format level opens the file.
bool earlier_build_opens(const std::string& path) {
  PosixFileLayer files;
  KeyedFile f(files, Durability::scratch);
  // The limit has to be set before the open, because the open is what compares the file's level
  // with it.
  f.set_readable_level(KeyedFile::first_level);
  return f.open_input(path, memlet_key_length).ok();
}

// The same records in a file of the other century: the control record's
// mark and the level change, nothing else.
FileState as_century(FileState s, Century century) {
  // s is a copy, so the caller's state stays as it was. It must hold at least the control record,
  // since front() is used on it.
  s.level = format_level_of(century);
  std::string& control = s.records.front();
  if (century == Century::c20) {
    put_century_mark(control.data(), century);
  } else {
    // The mark takes two bytes at offset 12 of the control record, and century 19 is written as
    // two blanks there. This matches what the tool leaves when it goes back from century 20.
    control.replace(12, 2, "  ");
  }
  return s;
}

// Memlets of every kind of year: wildcard, 19YY of century 19.
const std::vector<std::string> nineteen = {
    memlet("000001", "1225^^", "CHRISTMAS"),  memlet("000002", "071587", "SUMMER 87", "", "09:30"),
    memlet("000003", "^^13^^", "FRIDAY 13", "FRI^"), memlet("000004", "010199", "NEW YEAR 99"),
    memlet("000005", "^^^^86", "EVERY DAY OF 86")};

// Each test gets a directory of its own and a plain file layer. Tests build their files with
// with_control and write_file, run the tool on them, and read the result back with state_of,
// independently of the tool's own output.
class CenturyCommand : public ::testing::Test {
 protected:
  void write_nineteen() { write_file(files, "M.DAT", with_control("000005", Century::c19, nineteen)); }
  // Puts the control record in front, as write_file expects, with the last number given and the
  // century's mark. It does not set the format level: that is write_file's own century argument,
  // and the two have to be passed alike for a consistent file.
  static std::vector<std::string> with_control(const std::string& last, Century century,
                                               std::vector<std::string> memlets) {
    memlets.insert(memlets.begin(), test::control_record_bytes(last, century));
    return memlets;
  }

  // Declared before the file layer, so it is created first and destroyed last.
  test::TempDir dir;
  PosixFileLayer files;
};

TEST_F(CenturyCommand, ShowsTheCenturyTheControlRecordHolds) {
  write_nineteen();
  Result r = run(files, {"century", "M.DAT"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "M.DAT: century 19 (years 86 to 99 are 1986 to 1999)\n");
  // The century is given twice, once for the mark in the control record and once for the format
  // level. Leaving out the second would make the mismatched file that a later test uses on
  // purpose.
  write_file(files, "T.DAT", with_control("000001", Century::c20, {memlet("000001", "011527", "DENTIST")}),
             Century::c20);
  r = run(files, {"century", "T.DAT"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "T.DAT: century 20 (years 00 to 99 are 2000 to 2099)\n");
  // The file a new start of the program writes: zero bytes in the filler.
  write_file(files, "N.DAT", {test::initial_control_record()});
  EXPECT_EQ(run(files, {"century", "N.DAT"}).out, "N.DAT: century 19 (years 86 to 99 are 1986 to 1999)\n");
  EXPECT_EQ(run(files, {"century", "NONE.DAT"}).code, 2);
}

// Three of the five memlets have a year of their own (87, 99 and 86) and are counted. The two with
// a wildcard year mean the same days in either century's terms and are not.
TEST_F(CenturyCommand, To20MarksTheFileSetsTheLevelEarlierBuildsRefuseAndCountsTheDatedMemlets) {
  write_nineteen();
  const FileState before = state_of("M.DAT");
  // Makes sure the file starts at the first level; otherwise the change of level below would prove
  // nothing.
  ASSERT_EQ(before.level, 1);
  const Result r = run(files, {"century", "M.DAT", "20"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "M.DAT: now century 20 (years 00 to 99 are 2000 to 2099); 3 memlets with a year of their own now "
            "mean 20YY, not 19YY\n");
  // Compares the whole file, so the change may touch the mark and the level but no memlet.
  EXPECT_EQ(state_of("M.DAT"), as_century(before, Century::c20));
  EXPECT_FALSE(earlier_build_opens("M.DAT")) << "an earlier build would read 20YY as 19YY";
  EXPECT_EQ(run(files, {"century", "M.DAT"}).out, "M.DAT: century 20 (years 00 to 99 are 2000 to 2099)\n");
  EXPECT_EQ(test::TempDir::names(), std::vector<std::string>{"M.DAT"}) << "no temporary is left";
  // The memlet of 07/15/87 is now one of 2087.
  EXPECT_EQ(run(files, {"agenda", "--brief", "--from", "2087-07-15", "M.DAT"}).out, "09:30  SUMMER 87\n");
  // The old date must find nothing any more, which shows that the memlet moved and is not listed
  // in both years.
  EXPECT_EQ(run(files, {"agenda", "--brief", "--from", "1987-07-15", "M.DAT"}).out, "");
  EXPECT_EQ(run(files, {"verify", "M.DAT"}).code, 0);
}

TEST_F(CenturyCommand, AFileAlreadyOfTheCenturyIsLeftAsItIs) {
  write_nineteen();
  const std::string bytes = test::TempDir::read_file("M.DAT");
  // The inode shows whether the file was replaced. Equal bytes alone would not tell, since a
  // rewritten file could have the same contents under a new inode.
  const unsigned long inode = test::TempDir::inode_of("M.DAT");
  const Result r = run(files, {"century", "M.DAT", "19"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "M.DAT: already century 19 (years 86 to 99 are 1986 to 1999); unchanged\n");
  EXPECT_EQ(test::TempDir::read_file("M.DAT"), bytes);
  EXPECT_EQ(test::TempDir::inode_of("M.DAT"), inode);
}

TEST_F(CenturyCommand, To19IsRefusedWhileAMemletHasAYear00To85AndNamesThem) {
  // 85 is the last year that century 19 cannot hold, 99 is valid in both, and a wildcard year is
  // never in the way. So memlets 1, 3 and 5 must be named, and 2 and 4 must not.
  std::vector<std::string> memlets = {memlet("000001", "011527", "DENTIST"), memlet("000002", "1225^^", "XMAS"),
                                      memlet("000003", "^^^^00", "2000"), memlet("000004", "070499", "JULY 99"),
                                      memlet("000005", "123185", "END OF 85")};
  write_file(files, "T.DAT", with_control("000005", Century::c20, memlets), Century::c20);
  const std::string bytes = test::TempDir::read_file("T.DAT");
  Result r = run(files, {"century", "T.DAT", "19"});
  EXPECT_EQ(r.code, 1);
  // The refusal goes wholly to standard error, leaving standard output empty. It names each memlet
  // in the way, not just the first, so the user can correct them in one pass.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "gomemlet-tool: T.DAT: memlet 000001 (01/15/27) has a year 00 to 85, which century 19 cannot hold\n"
            "gomemlet-tool: T.DAT: memlet 000003 (^^/^^/00) has a year 00 to 85, which century 19 cannot hold\n"
            "gomemlet-tool: T.DAT: memlet 000005 (12/31/85) has a year 00 to 85, which century 19 cannot hold\n"
            "gomemlet-tool: T.DAT: 3 memlets would have no year in century 19; change or delete them first; the "
            "file is unchanged\n");
  EXPECT_EQ(test::TempDir::read_file("T.DAT"), bytes);
  // A refused change must not leave a temporary file behind either.
  EXPECT_EQ(test::TempDir::names(), std::vector<std::string>{"T.DAT"});

  // Without them the file goes back to century 19, readable by every build.
  write_file(files, "U.DAT", with_control("000005", Century::c20, {memlets[1], memlets[3]}), Century::c20);
  // Taken before the change, so the expected state comes from the file itself. Just JULY 99 has a
  // year of its own here, hence the count of 1: it goes from 2099 to 1999.
  const FileState before = state_of("U.DAT");
  r = run(files, {"century", "U.DAT", "19"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "U.DAT: now century 19 (years 86 to 99 are 1986 to 1999); 1 memlets with a year of their own now "
            "mean 19YY, not 20YY\n");
  EXPECT_EQ(state_of("U.DAT"), as_century(before, Century::c19));
  EXPECT_TRUE(earlier_build_opens("U.DAT"));
}

TEST_F(CenturyCommand, AMarkWithoutItsLevelIsAProblemThatTheChangeRepairs) {
  // Century 20 in the control record, but the first level: a build that
  // knows no century would open it.
  write_file(files, "T.DAT", with_control("000001", Century::c20, {memlet("000001", "011527", "DENTIST")}));
  // verify reads the file without trouble and reports the mismatch as a problem on standard
  // output, with code 1.
  Result r = run(files, {"verify", "T.DAT"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("record 000000: century 20, but the file's format level is 1"), std::string::npos) << r.out;
  // The mark already says 20, yet the file must not be passed over as "already century 20": the
  // level has to agree too. The years keep their meaning, so the message counts no memlets.
  r = run(files, {"century", "T.DAT", "20"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "T.DAT: now century 20 (years 00 to 99 are 2000 to 2099), with the format level 2, which earlier "
            "builds refuse; no memlet's year means another year\n");
  EXPECT_EQ(state_of("T.DAT").level, 2);
  EXPECT_EQ(run(files, {"verify", "T.DAT"}).code, 0);
}

TEST_F(CenturyCommand, ALinkStaysALinkAndAFileWithOtherNamesIsRefused) {
  write_nineteen();
  // A relative link, followed from the test's directory. If the change replaced the name it was
  // given, LINK.DAT would become a file of its own and M.DAT would keep the old century.
  ASSERT_EQ(::symlink("M.DAT", "LINK.DAT"), 0);
  ASSERT_EQ(run(files, {"century", "LINK.DAT", "20"}).code, 0);
  EXPECT_TRUE(test::TempDir::is_link("LINK.DAT"));
  EXPECT_EQ(state_of("M.DAT").level, 2);

  write_file(files, "H.DAT", with_control("000000", Century::c19, {}));
  // A second hard link to the same file. Putting a new file under one name would leave the other
  // name on the old contents, so the change has to be refused instead of separating the two.
  ASSERT_EQ(::link("H.DAT", "OTHER.DAT"), 0);
  const std::string bytes = test::TempDir::read_file("H.DAT");
  const Result r = run(files, {"century", "H.DAT", "20"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("other names"), std::string::npos) << r.err;
  EXPECT_EQ(test::TempDir::read_file("H.DAT"), bytes);
  // Both names must still lead to one inode, which shows that H.DAT was not replaced by an equal
  // copy.
  EXPECT_EQ(test::TempDir::inode_of("H.DAT"), test::TempDir::inode_of("OTHER.DAT"));
}

TEST_F(CenturyCommand, AFileHeldOrNotAMemletFileIsRefusedUnchanged) {
  write_nineteen();
  const std::string bytes = test::TempDir::read_file("M.DAT");
  {
    // The hold lasts to the end of this block, and the checks after it need the file free again.
    KeyedFile held(files, Durability::synced);
    ASSERT_TRUE(held.open_io("M.DAT", memlet_key_length).ok());
    // Showing the century is refused as well as changing it, since the file is open for update and
    // even a reader cannot have it then.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"century", "M.DAT", "20"},
                                                 std::vector<std::string>{"century", "M.DAT"}}) {
      const Result r = run(files, args);
      EXPECT_EQ(r.code, 2) << args.size();
      EXPECT_NE(r.err.find("is in use by GO-MEMLET"), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
    }
  }
  EXPECT_EQ(test::TempDir::read_file("M.DAT"), bytes);
  // A readable file without a control record has nowhere to put the mark: code 1, and the level
  // stays at 1. A file that is not in the format at all gives 2 further down.
  write_file(files, "NOCTL.DAT", {memlet("000001", "1225^^", "XMAS")});
  EXPECT_EQ(run(files, {"century", "NOCTL.DAT", "20"}).code, 1);
  EXPECT_EQ(state_of("NOCTL.DAT").level, 1);
  test::TempDir::write_file("TEXT.DAT", "not a memlet file");
  EXPECT_EQ(run(files, {"century", "TEXT.DAT", "20"}).code, 2);
  EXPECT_EQ(test::TempDir::read_file("TEXT.DAT"), "not a memlet file");
}

TEST_F(CenturyCommand, AWrongCommandLineGivesTheUsage) {
  write_nineteen();
  // "2O" ends in the letter O, so the century has to be compared as a whole and not read up to the
  // first character that is not a digit.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"century"}, {"century", "M.DAT", "21"}, {"century", "M.DAT", "2O"},
        {"century", "M.DAT", "20", "19"}, {"century", "--all", "20"}}) {
    const Result r = run(files, args);
    EXPECT_EQ(r.code, 2) << args.size();
    EXPECT_NE(r.err.find("century FILE [19|20]"), std::string::npos) << r.err;
  }
  // M.DAT was named in several of these commands and must still be at its old level.
  EXPECT_EQ(state_of("M.DAT").level, 1);
}

// A crash at every changing call of a change of century, with a write cut
// short or not, then the machine going on, or a power loss that keeps none
// or some of the unsynced pages: the file opens, and is wholly of the old
// century or wholly of the new one, its memlets as they were.
TEST_F(CenturyCommand, ACrashAtAnyCallLeavesTheFileWhollyOfOneCentury) {
  struct Direction {
    Century from, to;
    const char* argument;
  };
  // The years used are 86 to 99 or wildcards, valid in both centuries. The same memlets can
  // therefore serve for both directions; a year of 00 to 85 would get the change to 19 refused
  // before it wrote anything.
  std::vector<std::string> memlets = nineteen;
  for (int n = 6; n <= 140; ++n) {
    char number[8];
    std::snprintf(number, sizeof number, "%06d", n);
    // Enough memlets that the new file takes more than one page.
    memlets.push_back(memlet(number, "^^^^9" + std::to_string(n % 10), std::string(60, 'a' + n % 26)));
  }
  for (const Direction d : {Direction{Century::c19, Century::c20, "20"},
                            Direction{Century::c20, Century::c19, "19"}}) {
    SCOPED_TRACE(d.argument);
    // Empties the directory first, because a crash may leave a temporary file that would otherwise
    // be carried into the next round. Then it writes the file anew with mark and level both of the
    // starting century.
    auto fresh = [&] {
      for (const auto& entry : std::filesystem::directory_iterator("."))
        std::filesystem::remove(entry.path());
      write_file(files, "M.DAT", with_control("000140", d.from, memlets), d.from);
    };
    fresh();
    const FileState before = state_of("M.DAT");
    const FileState after = as_century(before, d.to);
    // If the two states were equal, the check for old or new below would accept a change that did
    // nothing.
    ASSERT_NE(before, after);
    int calls = 0;
    {
      // A first run without a crash counts the changing calls. That count is the upper limit of
      // the loop below, so a new step in the change is covered without editing the test.
      test::FaultFileLayer counting;
      ASSERT_EQ(run(counting, {"century", "M.DAT", d.argument}).code, 0);
      calls = counting.changing_calls();
      ASSERT_EQ(state_of("M.DAT"), after);
    }
    // Guards against a count so small that the loop would hardly test anything, as when the calls
    // no longer went through the fault layer.
    ASSERT_GT(calls, 4);
    // Both outcomes have to occur over the loop. If one stayed at zero, the crashes would all have
    // fallen on one side of the moment when the new file takes over.
    int old_kept = 0, new_kept = 0;
    // Each crash point is tried with two partial writes and five ways for the machine to go on,
    // ten runs in all; with 12 changing calls that would be 120 runs for a direction.
    for (int n = 1; n <= calls; ++n) {
      for (const std::size_t partial : {std::size_t{0}, std::size_t{5}}) {
        // -2: the process dies, the machine goes on; -1: a power loss.
        for (const int seed : {-2, -1, 1, 2, 3}) {
          SCOPED_TRACE("crash at changing call " + std::to_string(n) + " of " + std::to_string(calls) +
                       ", partial " + std::to_string(partial) + ", power seed " + std::to_string(seed));
          // The order matters: the file is written through the plain layer before the faulty one
          // exists, so these calls are not counted and cannot crash.
          fresh();
          test::FaultFileLayer faults;
          faults.crash_at(n, partial);
          const Result r = run(faults, {"century", "M.DAT", d.argument});
          // Without a crash the round would just be a normal change, and the checks after it would
          // say nothing about recovery.
          ASSERT_TRUE(faults.crashed());
          EXPECT_NE(r.code, 0) << "a crashed change is never told done";
          // For seed -1 the loss is simulated without an argument, for 1 to 3 with the seed, and
          // for -2 not at all. It has to come after the run and before the file is read back.
          if (seed == -1) {
            faults.power_loss();
          } else if (seed >= 0) {
            faults.power_loss(static_cast<std::uint32_t>(seed));
          }
          const FileState now = state_of("M.DAT");
          // A file that does not open has level 0 and no records, and one that mixes old and new
          // parts differs from both states, so either fails here.
          ASSERT_TRUE(now == before || now == after) << "level " << now.level << ", " << now.records.size()
                                                     << " records";
          ++(now == before ? old_kept : new_kept);
          // An earlier build may open the file exactly when it is still, or again, of level 1. A
          // century 20 file that it could open would have its years misread.
          EXPECT_EQ(earlier_build_opens("M.DAT"), now.level == 1);
          // Whatever the crash left, the change can be made again.
          if (now == before) {
            // Made with the plain layer and without calling fresh, so a temporary left by the
            // crash is still there and must not stand in the way of the second attempt.
            ASSERT_EQ(run(files, {"century", "M.DAT", d.argument}).code, 0);
            EXPECT_EQ(state_of("M.DAT"), after);
          }
        }
      }
    }
    // Crashes at the early calls must leave the old file in place.
    EXPECT_GT(old_kept, 0);
    EXPECT_GT(new_kept, 0) << "a crash after the rename keeps the new file";
  }
}

// The dump of a century-20 file names its century, and load makes a file
// of it again; a century-19 file's dump stays as older tools read it.
TEST_F(CenturyCommand, DumpLoadDumpIsByteIdenticalInBothCenturies) {
  // 29 February 2099 does not exist, as 2099 is not a leap year, but the record is well formed and
  // must survive the trip unchanged. The control record's last number is 9 while the highest
  // memlet is 7, so load has to take it from the header and not from the memlets.
  const std::vector<std::string> twenty = {memlet("000001", "011527", "DENTIST", "", "09:00"),
                                           memlet("000002", "1225^^", "CHRISTMAS"),
                                           memlet("000003", "^^13^^", "FRIDAY THE 13TH", "FRI^"),
                                           memlet("000004", "^^^^00", "ALL OF 2000"),
                                           memlet("000007", "022999", "LEAP? NO")};
  write_file(files, "T.DAT", with_control("000009", Century::c20, twenty), Century::c20);
  write_nineteen();
  struct Case {
    const char* file;
    const char* header;
    Century century;
  };
  // Century 20 uses version 3 of the header, which names the century. Century 19 keeps version 2
  // and names none.
  for (const Case& c : {Case{"T.DAT", "GO-MEMLET DUMP 3 LAST 000009 CENTURY 20\n", Century::c20},
                        Case{"M.DAT", "GO-MEMLET DUMP 2 LAST 000005\n", Century::c19}}) {
    SCOPED_TRACE(c.file);
    const Result first = run(files, {"dump", c.file});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_TRUE(first.out.starts_with(c.header)) << first.out;
    const std::string copy = std::string("COPY-") + c.file;
    // The dump is passed as standard input, and the copy gets a new name, so nothing of the
    // original file can help the load.
    const Result loaded = run(files, {"load", copy}, first.out);
    ASSERT_EQ(loaded.code, 0) << loaded.err;
    EXPECT_NE(loaded.out.find("century " + std::to_string(century_number(c.century))), std::string::npos)
        << loaded.out;
    // Comparing the two dumps byte for byte also covers the header, and with it the last number
    // and the century.
    EXPECT_EQ(run(files, {"dump", copy}).out, first.out);
    // The dump holds no format level, so load has to derive it from the century; for the copy of
    // T.DAT that is 2.
    EXPECT_EQ(state_of(copy).level, format_level_of(c.century));
    EXPECT_EQ(run(files, {"century", copy}).out,
              copy + ": century " + std::to_string(century_number(c.century)) +
                  (c.century == Century::c20 ? " (years 00 to 99 are 2000 to 2099)\n"
                                                 : " (years 86 to 99 are 1986 to 1999)\n"));
    EXPECT_EQ(run(files, {"verify", copy}).code, 0);
  }
}

TEST_F(CenturyCommand, LoadChecksTheYearsByTheDumpsCentury) {
  // The same line is used in each case. Its year 27 is valid in century 20 alone, so the header
  // decides whether it loads.
  const std::string line = "000001\t-\t-\t01/15/27\tDENTIST\t\t\t\t\t\t\t\n";
  struct Case {
    std::string header;
    int code;
    std::string problem;
  };
  // Versions 1 and 2 have no place for a century and mean 19. In the last case, version 2 with a
  // century, the extra words count as part of the last number, which is then not six digits.
  const std::vector<Case> cases = {
      {"GO-MEMLET DUMP 3 LAST 000001 CENTURY 20", 0, ""},
      {"GO-MEMLET DUMP 2 LAST 000001", 1, "line 2: year \"27\" is not ^^ or 86-99"},
      {"GO-MEMLET DUMP 1 LAST 000001", 1, "line 2: year \"27\" is not ^^ or 86-99"},
      {"GO-MEMLET DUMP 3 LAST 000001 CENTURY 19", 1, "line 2: year \"27\" is not ^^ or 86-99"},
      {"GO-MEMLET DUMP 3 LAST 000001", 1, "line 1: a version 3 header ends in \" CENTURY 19\" or \" CENTURY 20\""},
      {"GO-MEMLET DUMP 3 LAST 000001 CENTURY 21", 1, "line 1: a version 3 header ends in"},
      {"GO-MEMLET DUMP 2 LAST 000001 CENTURY 20", 1, "line 1: the last number is not six digits"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    // Names count up from L1.DAT, the file of the first case, which is the one that loads and is
    // read again after the loop. Reordering the cases would break that last check.
    const std::string name = "L" + std::to_string(++n) + ".DAT";
    const Result r = run(files, {"load", name}, c.header + "\n" + line);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
    // The file must exist exactly when the load succeeded: a refused dump leaves no empty or
    // partial file.
    EXPECT_EQ(test::TempDir::exists(name), c.code == 0);
  }
  EXPECT_EQ(run(files, {"agenda", "--brief", "--from", "2027-01-15", "L1.DAT"}).out, "       DENTIST\n");
}

TEST_F(CenturyCommand, VerifyChecksTheYearsByTheFilesCenturyAndShowsIt) {
  // The same two records go into both files. Year 99 is valid in either century, so just memlet 1
  // may be reported, and just in the century 19 file.
  const std::vector<std::string> memlets = {memlet("000001", "011527", "DENTIST"), memlet("000002", "123199", "Y")};
  write_file(files, "T.DAT", with_control("000002", Century::c20, memlets), Century::c20);
  write_file(files, "N.DAT", with_control("000002", Century::c19, memlets));
  Result r = run(files, {"verify", "T.DAT"});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("2 memlets, last number given 000002, century 20, "), std::string::npos) << r.out;
  // The summary line still appears when there are problems, and it names the century by which the
  // years were judged.
  r = run(files, {"verify", "N.DAT"});
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("(key 000001): year \"27\" is not ^^ or 86-99"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("last number given 000002, century 19, "), std::string::npos) << r.out;
}

TEST_F(CenturyCommand, AgendaAndIcsPutADatedMemletInTheCenturysYear) {
  const std::vector<std::string> memlets = {memlet("000001", "011527", "DENTIST", "", "09:00"),
                                            memlet("000002", "^^13^^", "FRIDAY THE 13TH", "FRI^"),
                                            memlet("000003", "^^^^99", "ALL OF 99")};
  write_file(files, "T.DAT", with_control("000003", Century::c20, memlets), Century::c20);
  // The year 27 is looked up as 2027. Memlet 3 falls on each day of 2099, and on none of 1999.
  EXPECT_EQ(run(files, {"agenda", "--brief", "--from", "2027-01-15", "T.DAT"}).out, "09:00  DENTIST\n");
  EXPECT_EQ(run(files, {"agenda", "--brief", "--from", "2099-12-31", "T.DAT"}).out, "       ALL OF 99\n");
  EXPECT_EQ(run(files, {"agenda", "--brief", "--from", "1999-12-31", "T.DAT"}).out, "");
  // A memlet with a time becomes a DTSTART with date and time, one without becomes a whole-day
  // date. ALL OF 99 becomes a daily rule that ends on 31 December 2099, because its year is fixed.
  const Result ics = run(files, {"ics", "T.DAT"});
  EXPECT_EQ(ics.code, 0) << ics.err;
  for (const char* line : {"DTSTART:20270115T090000\r\n",
                           // The first Friday the 13th from 1 January 2000.
                           "DTSTART;VALUE=DATE:20001013\r\nRRULE:FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13\r\n",
                           "DTSTART;VALUE=DATE:20990101\r\nRRULE:FREQ=DAILY;UNTIL=20991231\r\n"})
    EXPECT_NE(ics.out.find(line), std::string::npos) << line << "\n" << ics.out;
  // Checked separately, since finding the right line would not rule out a second event in the
  // wrong century.
  EXPECT_EQ(ics.out.find("DTSTART:19270115"), std::string::npos);
  // In a century-19 file the same wildcard memlet starts in 1986.
  write_file(files, "N.DAT", with_control("000002", Century::c19, {memlets[1]}));
  EXPECT_NE(run(files, {"ics", "N.DAT"}).out.find("DTSTART;VALUE=DATE:19860613\r\n"), std::string::npos);
  // A memlet of a century-20 file that falls on no day is noted with the
  // century's first year.
  write_file(files, "W.DAT", with_control("000001", Century::c20, {memlet("000001", "070427", "X", "WED^")}),
             Century::c20);
  // 4 July 2027 is a Sunday, so a memlet that also asks for a Wednesday can never fall due.
  EXPECT_NE(run(files, {"ics", "W.DAT"}).err.find("falls on no day from 2000 to 2199"), std::string::npos);
}

// The real program holds its memlet file while it runs: the tool neither
// shows nor changes the century then, and changes it once the program has
// ended.
TEST_F(CenturyCommand, AFileTheProgramHoldsIsRefused) {
  test::PtySession::Options options;
  // The program runs in the test's own directory, so the plain name MEMLETS.DAT means the same
  // file for it and for the tool.
  options.working_dir = dir.path();
  test::PtySession pty(GOMEMLET_BINARY, options);
  ASSERT_TRUE(pty.started());
  ASSERT_TRUE(pty.wait_for_text(21, "REMINDER FILENAME?: ", 5000ms)) << pty.screen().dump();
  pty.send("MEMLETS.DAT\r");
  // Waiting for the menu makes sure that the program has made and opened the file. Running the
  // tool sooner could find no file, or one not yet held.
  ASSERT_TRUE(pty.wait_for_text(6, "ACTION:  A", 5000ms)) << pty.screen().dump();
  const std::string bytes = test::TempDir::read_file("MEMLETS.DAT");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"century", "MEMLETS.DAT", "20"},
                                               std::vector<std::string>{"century", "MEMLETS.DAT"}}) {
    const Result r = run(files, args);
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("MEMLETS.DAT: is in use by GO-MEMLET"), std::string::npos) << r.err;
  }
  EXPECT_EQ(test::TempDir::read_file("MEMLETS.DAT"), bytes);
  // The program must still be alive here, or the refusals above would not have come from a file in
  // real use.
  EXPECT_TRUE(pty.running());
  pty.send("E");
  // The hold ends with the process, so the tool may be tried again only after the exit has been
  // seen.
  const auto status = pty.wait_for_exit(5000ms);
  ASSERT_TRUE(status && status->exited);
  // Made on 31 December 1999 (the program's clock in tests): century 19.
  EXPECT_EQ(run(files, {"century", "MEMLETS.DAT"}).out, "MEMLETS.DAT: century 19 (years 86 to 99 are 1986 to 1999)\n");
  const Result changed = run(files, {"century", "MEMLETS.DAT", "20"});
  EXPECT_EQ(changed.code, 0) << changed.err;
  EXPECT_EQ(state_of("MEMLETS.DAT").level, 2);
}

}  // namespace
}  // namespace gm::tool::testing
