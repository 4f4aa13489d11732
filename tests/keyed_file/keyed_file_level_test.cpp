// The format level in the file header: a file stays at level 1 unless its
// user sets another, a level is kept by every later change and by
// compaction, and a user that reads only level 1 (as earlier builds do)
// refuses a level-2 file and leaves it as it is.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "keyed_file/keyed_file.h"
#include "keyed_file_helpers.h"
#include "support/fakes.h"
#include "support/fault_file_layer.h"

namespace gm::test {
namespace {

// The version field of the header on disk.
int header_version(const std::string& name) {
  const std::string bytes = TempDir::read_file(name);
  if (bytes.size() < 16) return -1;
  return static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
}

class KeyedFileLevel : public ::testing::Test {
 protected:
  // X.DAT with three records, closed.
  void SetUp() override {
    KeyedFile f(files, Durability::synced);
    ASSERT_EQ(st(f.open_output("X.DAT", 6)), "00");
    for (const char* key : {"000000", "000001", "000002"}) ASSERT_EQ(st(f.write(record_of(key, 40))), "00");
    ASSERT_EQ(st(f.close()), "00");
  }
  void set_level(std::uint16_t level) {
    KeyedFile f(files, Durability::synced);
    ASSERT_EQ(st(f.open_io("X.DAT", 6)), "00");
    ASSERT_EQ(st(f.set_format_level(level)), "00");
    EXPECT_EQ(f.format_level(), level);
    ASSERT_EQ(st(f.close()), "00");
  }
  // Enough replaces that a file with a compaction floor of 0 is compacted
  // on the way.
  static void churn(KeyedFile& f) {
    for (int i = 0; i < 50; ++i) ASSERT_EQ(st(f.replace(record_of("000001", 40 + i % 3))), "00");
    ASSERT_EQ(st(f.replace(record_of("000001", 40))), "00");
  }
  std::vector<std::string> three() const {
    return {record_of("000000", 40), record_of("000001", 40), record_of("000002", 40)};
  }

  TempDir dir;
  PosixFileLayer files;
};

TEST_F(KeyedFileLevel, AFileStaysAtLevelOneThroughEveryChangeUntilItsUserSetsAnother) {
  EXPECT_EQ(header_version("X.DAT"), 1);
  KeyedFile f(files, Durability::synced);
  f.set_compaction_floor(0);
  ASSERT_EQ(st(f.open_io("X.DAT", 6)), "00");
  EXPECT_EQ(f.format_level(), 1);
  churn(f);
  ASSERT_EQ(st(f.close()), "00");
  EXPECT_LT(TempDir::read_file("X.DAT").size(), 20u * 48u);  // compacted
  EXPECT_EQ(header_version("X.DAT"), 1);
  EXPECT_EQ(f.format_level(), 0);  // nothing open
}

TEST_F(KeyedFileLevel, ASetLevelIsKeptByReopeningChangesAndCompaction) {
  set_level(2);
  EXPECT_EQ(header_version("X.DAT"), 2);
  {
    KeyedFile f(files, Durability::synced);
    f.set_compaction_floor(0);
    ASSERT_EQ(st(f.open_io("X.DAT", 6)), "00");
    EXPECT_EQ(f.format_level(), 2);
    churn(f);
    ASSERT_EQ(st(f.close()), "00");
  }
  // Compaction wrote the file anew (51 replaces of 48 bytes would be far
  // longer), with the same level.
  EXPECT_LT(TempDir::read_file("X.DAT").size(), 20u * 48u);
  EXPECT_EQ(header_version("X.DAT"), 2);
  const Contents c = contents_of(files, "X.DAT", 6);
  EXPECT_EQ(c.status, "00");
  EXPECT_EQ(c.records, three());
}

TEST_F(KeyedFileLevel, AReaderOfLevelOneRefusesALevelTwoFileAndLeavesItAsItIs) {
  set_level(2);
  const std::string before = TempDir::read_file("X.DAT");
  KeyedFile earlier(files, Durability::synced);
  earlier.set_readable_level(1);
  EXPECT_EQ(st(earlier.open_io("X.DAT", 6)), "93");
  EXPECT_EQ(st(earlier.open_input("X.DAT", 6)), "93");
  EXPECT_FALSE(earlier.is_open());
  EXPECT_EQ(TempDir::read_file("X.DAT"), before);
  // Back at level 1 it reads the file again, with every record.
  set_level(1);
  ASSERT_EQ(st(earlier.open_input("X.DAT", 6)), "00");
  std::string r;
  int n = 0;
  while (earlier.read_next(r).ok()) ++n;
  EXPECT_EQ(n, 3);
}

TEST_F(KeyedFileLevel, ALevelThatCannotBeSetIsRefusedAndChangesNothing) {
  const std::string before = TempDir::read_file("X.DAT");
  KeyedFile f(files, Durability::synced);
  ASSERT_EQ(st(f.open_input("X.DAT", 6)), "00");
  EXPECT_EQ(st(f.set_format_level(2)), "96");  // not open for update
  ASSERT_EQ(st(f.open_io("X.DAT", 6)), "00");
  EXPECT_EQ(st(f.set_format_level(0)), "97");
  EXPECT_EQ(st(f.set_format_level(3)), "97");
  ASSERT_EQ(st(f.begin_batch()), "00");
  EXPECT_EQ(st(f.set_format_level(2)), "96");  // inside a batch
  f.abandon_batch();
  EXPECT_EQ(f.format_level(), 1);
  ASSERT_EQ(st(f.close()), "00");
  EXPECT_EQ(TempDir::read_file("X.DAT"), before);
}

TEST(KeyedFileLevelFaults, AFailedHeaderWriteOrSyncLeavesAFileThatOpensWithEveryRecord) {
  struct Case {
    const char* name;
    FileCall call;
    std::size_t partial;
    const char* status;
  };
  for (const Case& c : {Case{"write", FileCall::pwrite, 0, "95"}, Case{"short write", FileCall::pwrite, 9, "95"},
                        Case{"sync", FileCall::sync, 0, "98"}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FaultFileLayer files;
    {
      KeyedFile f(files, Durability::synced);
      ASSERT_EQ(st(f.open_output("X.DAT", 6)), "00");
      ASSERT_EQ(st(f.write(record_of("000000", 40))), "00");
      files.fail(c.call, 1, EIO, false, c.partial);
      EXPECT_EQ(st(f.set_format_level(2)), c.status);
      EXPECT_EQ(f.format_level(), 1);
      (void)f.close();
    }
    // Either level, never a header that does not check out.
    const Contents after = contents_of(files, "X.DAT", 6);
    EXPECT_EQ(after.status, "00");
    EXPECT_EQ(after.records, std::vector<std::string>{record_of("000000", 40)});
  }
}

TEST(KeyedFileLevelFaults, APowerLossWhileTheLevelIsSetLeavesOneLevelOrTheOther) {
  for (int crash = 1; crash <= 2; ++crash) {
    for (std::uint32_t seed = 0; seed < 4; ++seed) {
      SCOPED_TRACE(::testing::Message() << "crash " << crash << " seed " << seed);
      TempDir dir;
      FaultFileLayer files;
      {
        KeyedFile f(files, Durability::synced);
        ASSERT_EQ(st(f.open_output("X.DAT", 6)), "00");
        ASSERT_EQ(st(f.write(record_of("000000", 40))), "00");
        files.crash_at(crash);
        (void)f.set_format_level(2);
        (void)f.close();
      }
      files.power_loss(seed, 512);
      PosixFileLayer real;
      const Contents after = contents_of(real, "X.DAT", 6);
      EXPECT_EQ(after.status, "00");
      EXPECT_EQ(after.records, std::vector<std::string>{record_of("000000", 40)});
      const int version = header_version("X.DAT");
      EXPECT_TRUE(version == 1 || version == 2) << version;
    }
  }
}

}  // namespace
}  // namespace gm::test
