/*
 * Runs the tool's verify command on memlet files that are sound, damaged, foreign, missing or
 * held, and checks its exit code and messages. Code 0 means no problem, 1 a problem found in the
 * content, reported on out, and 2 a file that could not be opened, explained on err. The fixture
 * writes a file of 60 memlets and keeps both the records and the raw bytes. The damage tests find
 * a record in those bytes, work out where its log entry starts, and write a changed copy over the
 * file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "support/fakes.h"
#include "support/tool_files.h"

namespace gm::tool::testing {
namespace {

class Verify : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 rng(7);
    // The control record takes index 0, so records[n] is memlet number n.
    records.push_back(make_control_record("000060"));
    for (int n = 1; n <= 60; ++n) records.push_back(random_memlet(rng, n));
    write_file(files, "M.DAT", records);
    bytes = test::TempDir::read_file("M.DAT");
  }

  test::TempDir dir;
  PosixFileLayer files;
  std::vector<std::string> records;
  std::string bytes;
};

TEST_F(Verify, CleanFileGivesTheSummaryAndZero) {
  // A delete leaves a dead entry behind.
  {
    // The inner block ends the life of f before verify runs; a file still held open would give
    // code 2.
    KeyedFile f(files, Durability::scratch);
    ASSERT_TRUE(f.open_io("M.DAT", memlet_key_length).ok());
    ASSERT_TRUE(f.remove("000005").ok());
  }
  const std::string before = test::TempDir::read_file("M.DAT");
  const Result r = run(files, {"verify", "M.DAT"});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  // The last number given stays 000060 after the delete: it records numbers handed out, not
  // memlets present.
  EXPECT_NE(r.out.find("59 memlets, last number given 000060"), std::string::npos) << r.out;
  // A delete adds an entry of its own, a header and the six-byte key, and makes the deleted
  // record's entry dead too. A record of 100 bytes would give 108 + 14 = 122.
  const std::size_t dead = 8 + records[5].size() + 8 + 6;  // the record's entry and the delete's
  EXPECT_NE(r.out.find(std::to_string(dead) + " bytes held by dead entries"), std::string::npos) << r.out;
  EXPECT_EQ(test::TempDir::read_file("M.DAT"), before) << "verify changes nothing";
}

TEST_F(Verify, TruncatedFileIsDamage) {
  // Twenty bytes are fewer than one memlet's entry takes, so the cut falls inside the last entry.
  test::TempDir::write_file("M.DAT", bytes.substr(0, bytes.size() - 20));
  const Result r = run(files, {"verify", "M.DAT"});
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("did not finish"), std::string::npos) << r.out;
}

TEST_F(Verify, FlippedBitIsFoundAtItsEntry) {
  // Flip a bit in the description of the 30th memlet; its log entry is
  // its record behind an eight-byte header.
  const std::size_t at = bytes.find(records[30]);
  ASSERT_NE(at, std::string::npos);
  const std::size_t entry = at - 8;
  std::string damaged = bytes;
  // The length stays the same, so the entries after it keep their places. For a 60-byte record
  // found at byte 1000, the entry starts at 992 and the changed byte is 1059; verify is expected
  // to name 992.
  damaged[entry + 8 + records[30].size() - 1] ^= 0x10;  // its last description byte
  test::TempDir::write_file("M.DAT", damaged);
  const Result r = run(files, {"verify", "M.DAT"});
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("byte " + std::to_string(entry) + ":"), std::string::npos) << entry << " " << r.out;
}

TEST_F(Verify, APutOfAKeyAlreadyThereIsFoundAtItsEntry) {
  // The 30th memlet's entry written once more at the log's end.
  const std::size_t entry = bytes.find(records[30]) - 8;
  test::TempDir::write_file("M.DAT", bytes + bytes.substr(entry, 8 + records[30].size()));
  const Result r = run(files, {"verify", "M.DAT"});
  EXPECT_EQ(r.code, 1) << r.out;
  // The position expected is that of the second put, which begins where the old file ended, not
  // that of the first.
  EXPECT_NE(r.out.find("M.DAT: byte " + std::to_string(bytes.size()) + ": log entry damaged, or contradicting"),
            std::string::npos)
      << r.out;
}

TEST_F(Verify, ForeignFileIsNotAMemletFile) {
  test::TempDir::write_file("M.DAT", "Dear diary, today I wrote a memlet by hand.\n");
  const Result r = run(files, {"verify", "M.DAT"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("not a memlet file"), std::string::npos) << r.out;
}

TEST_F(Verify, MissingAndHeldFilesCannotBeOpened) {
  EXPECT_EQ(run(files, {"verify", "NONE.DAT"}).code, 2);
  KeyedFile held(files, Durability::synced);
  // The lock counts against verify even though held belongs to the same process, which is also why
  // the next test expects this process's own number in the message.
  ASSERT_TRUE(held.open_io("M.DAT", memlet_key_length).ok());
  const Result r = run(files, {"verify", "M.DAT"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("in use"), std::string::npos) << r.err;
}

TEST_F(Verify, AFileThatCannotBeOpenedIsToldWhy) {
  const Result missing = run(files, {"verify", "NONE.DAT"});
  EXPECT_NE(missing.err.find(": no such file or directory\n"), std::string::npos) << missing.err;
  KeyedFile held(files, Durability::synced);
  ASSERT_TRUE(held.open_io("M.DAT", memlet_key_length).ok());
  const Result r = run(files, {"verify", "M.DAT"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find(": locked by another copy of the program (process " +
                       std::to_string(::getpid()) + ")\n"),
            std::string::npos)
      << r.err;
}

TEST_F(Verify, BadFieldsAndControlRecordAreEachReported) {
  // The literals are split by field: number, time, day, date, reserved, description length,
  // description. In 000002 the length says 009 but "short" has five characters. The split after
  // \x01 keeps the b from being read as a hex digit.
  write_file(files, "BAD.DAT",
             {"000000" "00000X" + std::string(14, ' ') + "002 ",
              "000001" "25:00" "MON6" "13^^85" "  x  " "003" "ab ",
              "000002" "     " "    " "^^^^^^" "     " "009" "short",
              "000003" "     " "XYZ1" "0132^^" "     " "003" "a\x01" "b"});
  const Result r = run(files, {"verify", "BAD.DAT"});
  EXPECT_EQ(r.code, 1);
  // The texts follow the order of the records, two for the control record, then six, one and three
  // for the memlets, so verify has to go on after a problem, within a record and in the file.
  for (const char* what : {"last number", "\"001\"", "time \"25:00\"", "no week", "month \"13\"", "year \"85\"",
                           "reserved", "ends in a blank", "does not match", "no weekday", "day \"32\"",
                           "control character"})
    EXPECT_NE(r.out.find(what), std::string::npos) << what << "\n" << r.out;
  EXPECT_NE(r.out.find("(key 000003)"), std::string::npos) << r.out;
}

TEST_F(Verify, NumberAboveTheLastGivenIsAProblem) {
  // Memlets 000051 to 000060 now lie above the control record's number; the first of them is
  // checked.
  records[0] = make_control_record("000050");
  write_file(files, "LOW.DAT", records);
  const Result r = run(files, {"verify", "LOW.DAT"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("(key 000051): number above the last number given 000050"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace gm::tool::testing
