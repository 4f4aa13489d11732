// Record lengths, bytes and the read-next rules, each shown on a small file.
#include <gtest/gtest.h>

#include "keyed_file/keyed_file.h"
#include "keyed_file_helpers.h"
#include "support/fakes.h"
#include "support/memlet_bytes.h"
#include "support/test_names.h"

namespace gm::test {
namespace {

// Checks how one small file treats record lengths, key order, the read position and refused
// operations, each through the two-character status a call returns. The fixture gives each of its
// tests a fresh, empty F.DAT with six-byte keys, already open for changes. Tests fill it with put,
// set a position with a start or a keyed read, then step through it with next. The length cases
// stand apart, each making its own file with its own key length. Checks that reopen the file by
// another KeyedFile first close the one that holds it, since a second opener is refused.
class KeyedFileRecords : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(st(file.open_output("F.DAT", 6)), "00"); }
  // Writes a 30-byte record for each key, in the order given. The keys must be new to the file, as
  // a duplicate gives 22. A failed assertion ends this helper, not the test that called it.
  void put(const std::vector<std::string>& keys) {
    for (const auto& k : keys) ASSERT_EQ(st(file.write(record_of(k, 30))), "00");
  }
  // Gives the key of the next record, or the status if there is none. Six-byte keys cannot be
  // mistaken for two-character statuses, so a test can compare either one with a plain string,
  // such as "10" at end of file.
  std::string next() {
    std::string r;
    FileStatus s = file.read_next(r);
    return s.ok() ? r.substr(0, 6) : st(s);
  }
  TempDir dir;
  PosixFileLayer files;
  // Declared last, so it is destroyed first, while the file layer and the folder it works in still
  // exist.
  KeyedFile file{files, Durability::synced};
};

// One key length and record length, with the status that both write and replace must give for
// them.
struct LengthCase {
  std::size_t key_length;
  std::size_t length;
  std::string status;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the case when a test
// fails.
void PrintTo(const LengthCase& c, std::ostream* os) {
  *os << "key_length=" << ::testing::PrintToString(c.key_length)
      << ", " << "length=" << ::testing::PrintToString(c.length)
      << ", " << "status=" << ::testing::PrintToString(c.status);
}

class RecordLengths : public ::testing::TestWithParam<LengthCase> {};

TEST_P(RecordLengths, AcceptedLengthsComeBackExactlyAfterReopen) {
  const LengthCase c = GetParam();
  TempDir dir;
  PosixFileLayer files;
  std::string rec = record_of(std::string(std::min(c.key_length, c.length), 'K'), c.length);
  {
    // The block ends this object's hold on L.DAT before contents_of opens the file again.
    KeyedFile f(files, Durability::synced);
    ASSERT_EQ(st(f.open_output("L.DAT", c.key_length)), "00");
    EXPECT_EQ(st(f.write(rec)), c.status);
    // After an accepted write the record is there to replace. After a refused one there is none,
    // yet the status is 97 and not 23: a bad length is reported ahead of a missing record.
    EXPECT_EQ(st(f.replace(rec)), c.status == "00" ? "00" : c.status);
  }
  Contents got = contents_of(files, "L.DAT", c.key_length);
  ASSERT_EQ(got.status, "00");
  if (c.status == "00") {
    ASSERT_EQ(got.records.size(), 1u);
    EXPECT_EQ(got.records[0], rec);
  } else {
    EXPECT_TRUE(got.records.empty());
  }
}

// The cases sit on the limits: 429 bytes is accepted and 430 refused, a record may be all key (1
// and 1), and one shorter than its key is refused (5 under 6, 0 under 1).
INSTANTIATE_TEST_SUITE_P(Lengths, RecordLengths,
                         ::testing::Values(LengthCase{1, 1, "00"}, LengthCase{6, 30, "00"},
                                           LengthCase{6, 429, "00"}, LengthCase{17, 429, "00"},
                                           LengthCase{6, 430, "97"}, LengthCase{6, 5, "97"},
                                           LengthCase{1, 0, "97"}),
                         [](const auto& info) {
                           // Test names must be unique and plain letters and digits, for example
                           // Key6Record430Gives97.
                           return "Key" + std::to_string(info.param.key_length) + "Record" +
                                  std::to_string(info.param.length) + "Gives" + info.param.status;
                         });

TEST_F(KeyedFileRecords, ControlRecordWithZeroFillerComesBackByteForByte) {
  const std::string control = initial_control_record();
  ASSERT_EQ(control.size(), 30u);
  ASSERT_EQ(st(file.write(control)), "00");
  file.close();
  ASSERT_EQ(st(file.open_io("F.DAT", 6)), "00");
  std::string r;
  ASSERT_EQ(st(file.read("000000", r)), "00");
  EXPECT_EQ(r, control);
}

TEST_F(KeyedFileRecords, KeysCompareAsUnsignedBytes) {
  // The explicit length of 6 keeps the zero bytes, which would otherwise end the string. The keys
  // are written in descending order, so the walk below cannot pass by following write order.
  // Compared as signed bytes, \xff would come first instead of last.
  put({std::string("\xff\0\0\0\0\0", 6), std::string("\x7f\0\0\0\0\0", 6),
       std::string("\0\0\0\0\0\x01", 6), std::string("\0\0\0\0\0\0", 6)});
  ASSERT_EQ(st(file.start_not_less("")), "00");
  EXPECT_EQ(next(), std::string("\0\0\0\0\0\0", 6));
  EXPECT_EQ(next(), std::string("\0\0\0\0\0\x01", 6));
  EXPECT_EQ(next(), std::string("\x7f\0\0\0\0\0", 6));
  EXPECT_EQ(next(), std::string("\xff\0\0\0\0\0", 6));
  EXPECT_EQ(next(), "10");
}

TEST_F(KeyedFileRecords, DuplicateWriteIsRefusedAndKeepsTheFirstRecord) {
  ASSERT_EQ(st(file.write(record_of("000001", 40, 'a'))), "00");
  // Another length and filler, so an overwritten record would show in the read below.
  EXPECT_EQ(st(file.write(record_of("000001", 50, 'b'))), "22");
  std::string r;
  ASSERT_EQ(st(file.read("000001", r)), "00");
  EXPECT_EQ(r, record_of("000001", 40, 'a'));
}

TEST_F(KeyedFileRecords, ReplaceNeedsAnOldRecordAndChangesItsLength) {
  EXPECT_EQ(st(file.replace(record_of("000001", 40))), "23");
  // This write succeeds only if the refused replace left no record behind; otherwise it would give
  // 22.
  put({"000001"});
  ASSERT_EQ(st(file.replace(record_of("000001", 429, 'z'))), "00");
  std::string r;
  ASSERT_EQ(st(file.read("000001", r)), "00");
  EXPECT_EQ(r, record_of("000001", 429, 'z'));
}

TEST_F(KeyedFileRecords, ReadFollowsTheRecordRead) {
  put({"000000", "000003", "000005"});
  std::string r;
  ASSERT_EQ(st(file.read("000000", r)), "00");
  EXPECT_EQ(next(), "000003");
  EXPECT_EQ(next(), "000005");
  EXPECT_EQ(next(), "10");
}

TEST_F(KeyedFileRecords, FailedReadKeepsPositionAndRecordArea) {
  put({"000001", "000002", "000003"});
  std::string r;
  ASSERT_EQ(st(file.read("000001", r)), "00");
  std::string area = "kept";
  EXPECT_EQ(st(file.read("000009", area)), "23");
  EXPECT_EQ(area, "kept");
  // The position is still just after 000001, the last record read successfully.
  EXPECT_EQ(next(), "000002");
}

TEST_F(KeyedFileRecords, StartsPositionWithoutReading) {
  put({"000001", "000003", "000005"});
  ASSERT_EQ(st(file.start_not_less("000003")), "00");
  EXPECT_EQ(next(), "000003");
  ASSERT_EQ(st(file.start_greater("000003")), "00");
  EXPECT_EQ(next(), "000005");
  // No record has this key, so the position falls on the next higher one, 000003.
  ASSERT_EQ(st(file.start_not_less("000002")), "00");
  EXPECT_EQ(next(), "000003");
}

TEST_F(KeyedFileRecords, FailedStartGivesEndOfFileUntilTheNextStart) {
  put({"000000"});
  // No key is greater than the last one, so the start fails and leaves no position to read from.
  EXPECT_EQ(st(file.start_greater("000000")), "23");
  EXPECT_EQ(next(), "10");
  ASSERT_EQ(st(file.start_not_less("000000")), "00");
  EXPECT_EQ(next(), "000000");
}

TEST_F(KeyedFileRecords, EndOfFileStaysUntilStartOrSuccessfulRead) {
  put({"000001", "000002"});
  std::string r;
  ASSERT_EQ(st(file.read("000002", r)), "00");
  EXPECT_EQ(next(), "10");
  put({"000003"});  // a record behind the position does not lift end of file
  EXPECT_EQ(next(), "10");
  // A read that fails does not lift end of file either; the successful one below does.
  EXPECT_EQ(st(file.read("000009", r)), "23");
  EXPECT_EQ(next(), "10");
  ASSERT_EQ(st(file.read("000001", r)), "00");
  EXPECT_EQ(next(), "000002");
}

TEST_F(KeyedFileRecords, WalkThatDeletesEachRecordVisitsEveryRecordOnce) {
  put({"000000", "000001", "000002", "000003", "000004"});
  ASSERT_EQ(st(file.start_greater("000000")), "00");
  std::vector<std::string> seen;
  std::string r;
  while (file.read_next(r).ok()) {
    seen.push_back(r.substr(0, 6));
    // Removes the record the position rests on; the next read must still go on to the following
    // key.
    ASSERT_EQ(st(file.remove(r.substr(0, 6))), "00");
  }
  // 000000 is missing here because the walk started after it, and it is the one record left in the
  // count below.
  EXPECT_EQ(seen, (std::vector<std::string>{"000001", "000002", "000003", "000004"}));
  EXPECT_EQ(file.record_count(), 1u);
}

TEST_F(KeyedFileRecords, DeleteAndWriteAgainDoNotMoveThePosition) {
  put({"000001", "000002", "000003"});
  std::string r;
  ASSERT_EQ(st(file.read("000002", r)), "00");
  ASSERT_EQ(st(file.remove("000002")), "00");
  ASSERT_EQ(st(file.write(record_of("000002", 60))), "00");
  // The position stays after key 000002, so the record written anew under that key is not visited.
  EXPECT_EQ(next(), "000003");
}

TEST_F(KeyedFileRecords, OperationsOnAClosedFileFail) {
  file.close();
  std::string r;
  EXPECT_EQ(st(file.read("000001", r)), "96");
  EXPECT_EQ(st(file.write(record_of("000001", 30))), "96");
  EXPECT_EQ(st(file.read_next(r)), "96");
  EXPECT_EQ(st(file.close()), "96");
}

TEST_F(KeyedFileRecords, InputFileRefusesChanges) {
  put({"000001"});
  file.close();
  ASSERT_EQ(st(file.open_input("F.DAT", 6)), "00");
  // The key is new here and present in the two calls below, so only the way the file was opened
  // can refuse them.
  EXPECT_EQ(st(file.write(record_of("000002", 30))), "96");
  EXPECT_EQ(st(file.remove("000001")), "96");
  EXPECT_EQ(st(file.replace(record_of("000001", 30))), "96");
}

TEST_F(KeyedFileRecords, OpenOutputEmptiesAFileOfOurs) {
  put({"000001", "000002"});
  file.close();
  // The key length is part of the file: a file of another one is not ours
  // to empty, and stays as it is.
  EXPECT_EQ(st(file.open_output("F.DAT", 17)), "93");
  // The refused open must also leave the file unheld, or this read would find no records.
  EXPECT_EQ(contents_of(files, "F.DAT", 6).records.size(), 2u);
  ASSERT_EQ(st(file.open_output("F.DAT", 6)), "00");
  EXPECT_EQ(file.record_count(), 0u);
  file.close();
  EXPECT_EQ(contents_of(files, "F.DAT", 6).records.size(), 0u);
  // The key length is part of the file: opening with another one is refused.
  EXPECT_EQ(contents_of(files, "F.DAT", 17).status, "93");
}

TEST_F(KeyedFileRecords, CompactionKeepsEveryRecordAndShrinksTheFile) {
  file.close();
  // With a floor of 0 even a file this small may be compacted.
  file.set_compaction_floor(0);
  ASSERT_EQ(st(file.open_io("F.DAT", 6)), "00");
  for (int round = 0; round < 50; ++round)
    for (int i = 0; i < 20; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "%06d", i);
      // Round 0 has nothing to delete. In later rounds each key is present and must go first, or
      // the write would give 22.
      if (round > 0) {
        ASSERT_EQ(st(file.remove(key)), "00");
      }
      // Lengths grow from 100 in round 0 to 149 in round 49. The records written total 20 * 6225 =
      // 124500 bytes, against a limit below of 3 * 20 * 157 + 16 = 9436.
      ASSERT_EQ(st(file.write(record_of(key, 100 + static_cast<std::size_t>(round)))), "00");
    }
  file.close();
  Contents c = contents_of(files, "F.DAT", 6);
  ASSERT_EQ(c.records.size(), 20u);
  EXPECT_EQ(c.records[7], record_of("000007", 149));
  // 20 live records of 149 bytes; without compaction it would be 50 times that.
  EXPECT_LT(TempDir::read_file("F.DAT").size(), 3u * 20 * (149 + 8) + 16);
}

}  // namespace
}  // namespace gm::test
