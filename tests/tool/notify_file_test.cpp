// notify follows the memlet file: the program's appends while it holds the
// file, the rename of a compaction, changes, deletes, a missing or damaged
// file, SIGHUP; and it reads only when its own name changes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "notify_fixture.h"

namespace gm::tool::testing {
namespace {

using test::local;

// The program's side: the memlet file opened for update, as the program
// holds it for its whole run.
struct Program {
  // A floor of 0 is for the tests that want a compaction out of a few small records. A failed open
  // throws, since a constructor cannot use ASSERT_TRUE, and a test must not go on with a file that
  // is not open.
  explicit Program(FileLayer& files, std::uint64_t compaction_floor = 64 * 1024, const std::string& path = "M.DAT")
      : file(files, Durability::synced) {
    file.set_compaction_floor(compaction_floor);
    if (!file.open_io(path, memlet_key_length).ok()) throw std::runtime_error("open_io");
  }
  // Open for as long as the Program lives: a local one in a clock step lets go when the step ends.
  KeyedFile file;
};

// Counts the reads of the memlet file.
class CountingFiles : public PosixFileLayer {
 public:
  // Counts the bare name and any path ending in it, whichever form the caller uses, and counts the
  // attempt even if the open then fails. M.DAT.OLD and OTHER.DAT do not match.
  int open(const std::string& path, OpenMode mode, int& handle) override {
    if (path.ends_with("/M.DAT") || path == "M.DAT") ++opens;
    return PosixFileLayer::open(path, mode, handle);
  }
  int opens = 0;
};

// A memlet added after its time is not made up for, unlike one the clock skipped. At 11:00:20 the
// minute 11:00 still runs, so 000003 comes at once and without a late mark, while 000004, at
// 10:59, is past and never comes.
TEST(NotifyFile, SeesWhatTheProgramAddsWhileItHoldsTheFile) {
  NotifyRun n(local(2027, 1, 15, 7, 0));
  n.write({memlet("000001", "09:00", "", "^^^^^^", "Nine")});
  // Lives outside the steps, so the file stays open from 08:00 through the end of the run and the
  // last write below.
  std::unique_ptr<Program> program;
  n.clock.at_local(local(2027, 1, 15, 8, 0), [&] {
    program = std::make_unique<Program>(n.files);
    ASSERT_TRUE(program->file.write(memlet("000002", "10:00", "", "^^^^^^", "Added in the program")).ok());
  });
  n.clock.at_local(local(2027, 1, 15, 11, 0, 20), [&] {
    ASSERT_TRUE(program->file.write(memlet("000003", "11:00", "", "^^^^^^", "This very minute")).ok());
    ASSERT_TRUE(program->file.write(memlet("000004", "10:59", "", "^^^^^^", "A minute ago")).ok());
  });
  n.stop_at(local(2027, 1, 15, 12, 0));
  EXPECT_EQ(n.run(), 0);
  EXPECT_EQ(n.lines(), (std::vector<Stamped>{
                           {"2027-01-15 09:00:00", "2027-01-15 09:00  000001  Nine"},
                           {"2027-01-15 10:00:00", "2027-01-15 10:00  000002  Added in the program"},
                           {"2027-01-15 11:00:20", "2027-01-15 11:00  000003  This very minute"},
                       }));
  // The program could still change its file: notify took no lock.
  EXPECT_TRUE(program->file.write(memlet("000005", "13:00", "", "^^^^^^", "After")).ok());
  EXPECT_EQ(n.err.str(), "");
}

// The 09:00 version is replaced at 08:00 and must not come. How many replacements the compaction
// takes is left open, so the text ends in a varying number and only its beginning is compared.
TEST(NotifyFile, FollowsTheFileAcrossACompactionThatRenamesANewOneOntoTheName) {
  NotifyRun n(local(2027, 1, 15, 7, 0));
  n.write({memlet("000001", "09:00", "", "^^^^^^", "Before the compaction"),
           memlet("000002", "12:00", "", "^^^^^^", "Kept")});
  n.clock.at_local(local(2027, 1, 15, 8, 0), [&] {
    const unsigned long before = test::TempDir::inode_of("M.DAT");
    Program program(n.files, 0);
    // Every replacement makes the file longer until the compaction puts a new file under the name,
    // which shows as a new inode. The bound of 50 keeps the loop from running forever, and the
    // check after it fails the test if no compaction came.
    for (int i = 0; i < 50 && test::TempDir::inode_of("M.DAT") == before; ++i)
      ASSERT_TRUE(program.file.replace(memlet("000001", "10:00", "", "^^^^^^", "Moved, take " + std::to_string(i))).ok());
    ASSERT_NE(test::TempDir::inode_of("M.DAT"), before) << "no compaction";
  });
  // The new file's own appends are seen too.
  n.clock.at_local(local(2027, 1, 15, 10, 30), [&] {
    // This goes into the file that was renamed onto the name. A watch still tied to the old inode
    // would miss it, and 000003 would not come at 11:00.
    Program program(n.files);
    ASSERT_TRUE(program.file.write(memlet("000003", "11:00", "", "^^^^^^", "Into the new file")).ok());
  });
  n.stop_at(local(2027, 1, 15, 13, 0));
  EXPECT_EQ(n.run(), 0);
  ASSERT_EQ(n.lines().size(), 3u);
  EXPECT_EQ(n.lines()[0].at, "2027-01-15 10:00:00");
  EXPECT_TRUE(n.lines()[0].line.starts_with("2027-01-15 10:00  000001  Moved, take ")) << n.lines()[0];
  EXPECT_EQ(n.lines()[1], (Stamped{"2027-01-15 11:00:00", "2027-01-15 11:00  000003  Into the new file"}));
  EXPECT_EQ(n.lines()[2], (Stamped{"2027-01-15 12:00:00", "2027-01-15 12:00  000002  Kept"}));
}

// The memlet file changes in the directory real, while the link beside it stays as it was, so
// watching only the place of LINK.DAT would show nothing. The inode is taken from real/M.DAT,
// because that is the name the compaction must replace, even when the program opened the link.
TEST(NotifyFile, FollowsTheFileALinkLeadsToThroughItsAppendsAndCompactions) {
  NotifyRun n(local(2027, 1, 15, 7, 0));
  ASSERT_EQ(::mkdir("real", 0700), 0);
  n.write({memlet("000001", "09:00", "", "^^^^^^", "Nine")}, "real/M.DAT");
  ASSERT_EQ(::symlink("real/M.DAT", "LINK.DAT"), 0);
  n.clock.at_local(local(2027, 1, 15, 8, 0), [&] {
    Program program(n.files, 0, "LINK.DAT");
    const unsigned long before = test::TempDir::inode_of("real/M.DAT");
    for (int i = 0; i < 50 && test::TempDir::inode_of("real/M.DAT") == before; ++i)
      ASSERT_TRUE(program.file.replace(memlet("000001", "10:00", "", "^^^^^^", "Compacted")).ok());
    ASSERT_NE(test::TempDir::inode_of("real/M.DAT"), before) << "no compaction";
  });
  n.clock.at_local(local(2027, 1, 15, 9, 0), [&] {
    Program program(n.files, 64 * 1024, "LINK.DAT");
    ASSERT_TRUE(program.file.write(memlet("000002", "11:00", "", "^^^^^^", "Appended")).ok());
  });
  n.stop_at(local(2027, 1, 15, 12, 0));
  EXPECT_EQ(n.run({}, "LINK.DAT"), 0);
  EXPECT_EQ(n.lines(), (std::vector<Stamped>{{"2027-01-15 10:00:00", "2027-01-15 10:00  000001  Compacted"},
                                             {"2027-01-15 11:00:00", "2027-01-15 11:00  000002  Appended"}}));
}

// 000001 comes at 09:00 and, moved at 09:10 to 11:00, once more. The two later changes stay
// silent: at 11:30 its 11:00 is past, and at 11:40 so is the new 09:30. The run goes on to 14:00
// to show that 000003, deleted at 12:30, does not come at 13:00.
TEST(NotifyFile, AChangedMemletComesAgainOnlyWhenItsNewTimeIsStillToCome) {
  NotifyRun n(local(2027, 1, 15, 7, 0));
  n.write({memlet("000001", "09:00", "", "^^^^^^", "Dentist"),
           memlet("000002", "", "", "^^^^^^", "Shopping"),
           memlet("000003", "13:00", "", "^^^^^^", "Deleted before its time")});
  // Opens the file for this one change and closes it again, so each change comes from a fresh
  // opening.
  auto change = [&](const std::string& record) {
    Program p(n.files);
    ASSERT_TRUE(p.file.replace(record).ok());
  };
  n.clock.at_local(local(2027, 1, 15, 9, 10), [&] { change(memlet("000001", "11:00", "", "^^^^^^", "Dentist moved")); });
  n.clock.at_local(local(2027, 1, 15, 11, 30), [&] { change(memlet("000001", "11:00", "", "^^^^^^", "Dentist, paid")); });
  n.clock.at_local(local(2027, 1, 15, 11, 40), [&] { change(memlet("000001", "09:30", "", "^^^^^^", "Moved back")); });
  // An untimed memlet's time is its whole day: a change comes at once.
  n.clock.at_local(local(2027, 1, 15, 12, 0), [&] { change(memlet("000002", "", "", "^^^^^^", "Shopping: bread")); });
  n.clock.at_local(local(2027, 1, 15, 12, 30), [&] {
    Program p(n.files);
    ASSERT_TRUE(p.file.remove("000003").ok());
  });
  n.stop_at(local(2027, 1, 15, 14, 0));
  EXPECT_EQ(n.run(), 0);
  EXPECT_EQ(n.lines(), (std::vector<Stamped>{
                           {"2027-01-15 08:00:00", "2027-01-15 --:--  000002  Shopping"},
                           {"2027-01-15 09:00:00", "2027-01-15 09:00  000001  Dentist"},
                           {"2027-01-15 11:00:00", "2027-01-15 11:00  000001  Dentist moved"},
                           {"2027-01-15 12:00:00", "2027-01-15 --:--  000002  Shopping: bread"},
                       }));
}

// When the file appears at 08:00, the 07:30 memlet is already past and stays out. After the unlink
// at 10:00 the memlets read last still count, so 10:30 comes without a file. The one that appears
// at 11:00 then takes their place. The message is expected twice: at the start and after the
// unlink.
TEST(NotifyFile, WaitsForAMissingFileAndKeepsItsMemletsWhileItIsGone) {
  NotifyRun n(local(2027, 1, 15, 7, 0));
  n.clock.at_local(local(2027, 1, 15, 8, 0), [&] {
    n.write({memlet("000001", "07:30", "", "^^^^^^", "Passed before the file came"),
             memlet("000002", "09:00", "", "^^^^^^", "Nine"),
             memlet("000003", "10:30", "", "^^^^^^", "While it is gone"),
             memlet("000004", "", "", "^^^^^^", "All day")});
  });
  n.clock.at_local(local(2027, 1, 15, 10, 0), [&] { ASSERT_EQ(::unlink("M.DAT"), 0); });
  n.clock.at_local(local(2027, 1, 15, 11, 0), [&] { n.write({memlet("000005", "12:00", "", "^^^^^^", "Back")}); });
  n.stop_at(local(2027, 1, 15, 13, 0));
  NotifyOptions o;
  o.wait_for_file = true;
  EXPECT_EQ(n.run(o), 0);
  EXPECT_EQ(n.lines(), (std::vector<Stamped>{
                           {"2027-01-15 08:00:00", "2027-01-15 --:--  000004  All day"},
                           {"2027-01-15 09:00:00", "2027-01-15 09:00  000002  Nine"},
                           {"2027-01-15 10:30:00", "2027-01-15 10:30  000003  While it is gone"},
                           {"2027-01-15 12:00:00", "2027-01-15 12:00  000005  Back"},
                       }));
  EXPECT_EQ(n.err.str(),
            "gomemlet-tool: M.DAT: no such file; waiting for it to be readable\n"
            "gomemlet-tool: M.DAT: no such file; waiting for it to be readable\n");
}

// Without wait_for_file, both a missing and an unreadable file end the run with exit code 2, and
// the message lacks the "waiting for it" part that the waiting run writes.
TEST(NotifyFile, AFileThatCannotBeReadAtTheStartEndsItWithoutWaiting) {
  NotifyRun missing(local(2027, 1, 15, 7, 0));
  EXPECT_EQ(missing.run(), 2);
  EXPECT_EQ(missing.err.str(), "gomemlet-tool: M.DAT: no such file\n");
  NotifyRun damaged(local(2027, 1, 15, 7, 0));
  test::TempDir::write_file("M.DAT", "not a memlet file at all");
  EXPECT_EQ(damaged.run(), 2);
  EXPECT_EQ(damaged.err.str(),
            "gomemlet-tool: M.DAT: is not a memlet file, or is damaged (gomemlet-tool verify tells where)\n");
  EXPECT_TRUE(damaged.lines().empty());
}

// The rename puts the damaged content under the name in one step. The second bad content, at
// 08:30, is a new change but no new message, and the 09:00 memlet still comes from what was read
// before the damage.
TEST(NotifyFile, ADamagedFileIsReportedOnceAndTheMemletsReadLastStay) {
  NotifyRun n(local(2027, 1, 15, 7, 0));
  n.write({memlet("000001", "09:00", "", "^^^^^^", "Nine")});
  n.clock.at_local(local(2027, 1, 15, 8, 0), [&] {
    test::TempDir::write_file("BAD", "not a memlet file at all");
    ASSERT_EQ(::rename("BAD", "M.DAT"), 0);
  });
  n.clock.at_local(local(2027, 1, 15, 8, 30), [&] { test::TempDir::write_file("M.DAT", "still not one"); });
  n.stop_at(local(2027, 1, 15, 10, 0));
  EXPECT_EQ(n.run(), 0);
  EXPECT_EQ(n.lines(), (std::vector<Stamped>{{"2027-01-15 09:00:00", "2027-01-15 09:00  000001  Nine"}}));
  EXPECT_EQ(n.err.str(),
            "gomemlet-tool: M.DAT: is not a memlet file, or is damaged (gomemlet-tool verify tells where)\n");
}

// Only the reads of notify go through the counting layer: Program writes through n.files, so its
// own opens do not add to the count. One open is expected for the start and one for the write at
// 08:30, with none for the files around it.
TEST(NotifyFile, ReadsOnlyWhenItsOwnNameChanges) {
  CountingFiles counting;
  NotifyRun n(local(2027, 1, 15, 7, 0));
  n.write({memlet("000001", "09:00", "", "^^^^^^", "Nine")});
  int opens_before = 0;
  n.clock.at_local(local(2027, 1, 15, 7, 30), [&] {
    opens_before = counting.opens;
    // The listing's work file, the printer, another memlet file.
    test::TempDir::write_file("GOMEMLET.WRK", "work");
    test::TempDir::write_file("PRN", "printed");
    test::TempDir::write_file("M.DAT.OLD", "a copy");
    ASSERT_EQ(::rename("M.DAT.OLD", "OTHER.DAT"), 0);
  });
  // Writes to files that are there already do not even wake it.
  int waits_before_writes = 0;
  // Both files exist since 07:30, so this changes content but no name. The count of waits taken
  // here must be the same at 08:30: the writes must not even end the wait in progress.
  n.clock.at_local(local(2027, 1, 15, 8, 0), [&] {
    waits_before_writes = n.clock.waits;
    std::FILE* prn = std::fopen("PRN", "a");
    std::fputs("a page\f", prn);
    std::fclose(prn);
    std::FILE* work = std::fopen("GOMEMLET.WRK", "r+");
    std::fputs("rewritten", work);
    std::fclose(work);
  });
  int opens_after_others = 0, waits_after_writes = 0;
  n.clock.at_local(local(2027, 1, 15, 8, 30), [&] {
    waits_after_writes = n.clock.waits;
    opens_after_others = counting.opens;
    Program p(n.files);
    ASSERT_TRUE(p.file.write(memlet("000002", "09:30", "", "^^^^^^", "Half past")).ok());
  });
  n.stop_at(local(2027, 1, 15, 10, 0));
  std::string why;
  // The watch and the world are put together by hand instead of through n.run(), so that the
  // counting layer can stand in for the file layer.
  n.watch = watch_name("M.DAT", why);
  NotifyWorld world{counting, n.clock, *n.watch, n.signals, n.runner};
  EXPECT_EQ(run_notify(world, NotifyOptions{}, "M.DAT", n.out, n.err), 0);
  EXPECT_EQ(opens_before, 1);
  EXPECT_EQ(opens_after_others, 1);
  EXPECT_EQ(waits_after_writes, waits_before_writes);
  EXPECT_EQ(counting.opens, 2);  // after the program's change
  EXPECT_EQ(n.lines().size(), 2u);
}

// The new content, written at 08:00, holds only 000002. Had the signal at 08:30 not led to a new
// read, 000001 would come at 09:00 from the old content and 000002 not at all.
TEST(NotifyFile, SighupReadsTheFileAgain) {
  NotifyRun n(local(2027, 1, 15, 7, 0));
  n.write({memlet("000001", "09:00", "", "^^^^^^", "Nine")});
  // The watch is on another name, so only the signal tells of the change.
  n.clock.at_local(local(2027, 1, 15, 8, 0), [&] { n.write({memlet("000002", "09:30", "", "^^^^^^", "Half past")}); });
  n.clock.at_local(local(2027, 1, 15, 8, 30), [&] { n.signals.send('H'); });
  n.stop_at(local(2027, 1, 15, 10, 0));
  EXPECT_EQ(n.run({}, "M.DAT", "UNWATCHED.DAT"), 0);
  EXPECT_EQ(n.lines(), (std::vector<Stamped>{{"2027-01-15 09:30:00", "2027-01-15 09:30  000002  Half past"}}));
}

}  // namespace
}  // namespace gm::tool::testing
