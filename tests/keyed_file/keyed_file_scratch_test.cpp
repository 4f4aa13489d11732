// A scratch file gathers its entries in memory and writes them a buffer at
// a time: what has been acknowledged reaches the disk at the latest at close,
// and a full disk is still met by the write that needs the room.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "keyed_file/keyed_file.h"
#include "keyed_file_helpers.h"
#include "support/fakes.h"
#include "support/fault_file_layer.h"

namespace gm::test {
namespace {

std::string key_of(int i) {
  char k[16];
  std::snprintf(k, sizeof k, "%06d", i);
  return k;
}

// Enough records, in key order, that the buffer is written several times.
std::vector<std::string> many_records(int n) {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.push_back(record_of(key_of(i), 30 + (i * 37) % 400));
  return v;
}

class KeyedFileScratch : public ::testing::Test {
 protected:
  TempDir dir;
  FaultFileLayer files;
  KeyedFile file{files, Durability::scratch};
};

TEST_F(KeyedFileScratch, EveryRecordIsOnTheDiskAfterCloseAndTheReservedSpaceIsGone) {
  const auto recs = many_records(3000);
  ASSERT_EQ(st(file.open_output("S.DAT", 6)), "00");
  std::uintmax_t log_bytes = 16;
  // Written out of key order, to be read back in it.
  for (std::size_t i = 0; i < recs.size(); ++i) {
    const std::string& r = recs[(i * 7) % recs.size()];
    ASSERT_EQ(st(file.write(r)), "00");
    log_bytes += 8 + r.size();
  }
  ASSERT_EQ(st(file.close()), "00");
  EXPECT_EQ(std::filesystem::file_size("S.DAT"), log_bytes);
  PosixFileLayer real;
  Contents c = contents_of(real, "S.DAT", 6);
  ASSERT_EQ(c.status, "00");
  EXPECT_EQ(c.records, recs);
}

struct FullDisk {
  std::string name;
  int reservations_that_work;  // before every later one fails
  bool step_fails_first;       // the first failure is of a whole step only
};

void PrintTo(const FullDisk& c, std::ostream* os) { *os << c.name; }

class ScratchFullDisk : public KeyedFileScratch,
                        public ::testing::WithParamInterface<FullDisk> {};

TEST_P(ScratchFullDisk, WriteThatFindsNoRoomSaysSoAndLeavesTheFileAsItWas) {
  const FullDisk& c = GetParam();
  ASSERT_EQ(st(file.open_output("S.DAT", 6)), "00");
  files.fail(FileCall::reserve, c.reservations_that_work + (c.step_fails_first ? 3 : 1), ENOSPC,
             true);
  if (c.step_fails_first) files.fail(FileCall::reserve, c.reservations_that_work + 1, ENOSPC);
  const auto recs = many_records(6000);
  std::vector<std::string> acked;
  std::string before;
  int seen = -1;
  FileStatus s = status::success;
  for (const std::string& r : recs) {
    // The disk changes only when the file layer is called.
    if (files.changing_calls() != seen) {
      before = TempDir::read_file("S.DAT");
      seen = files.changing_calls();
    }
    s = file.write(r);
    if (!s.ok()) break;
    acked.push_back(r);
  }
  ASSERT_EQ(st(s), "24");
  EXPECT_EQ(TempDir::read_file("S.DAT"), before);
  // Other changes that need no room still work, and everything acknowledged
  // reaches the disk.
  ASSERT_FALSE(acked.empty() && c.reservations_that_work > 0);
  if (!acked.empty()) {
    ASSERT_EQ(st(file.replace(acked.front().substr(0, 6) + "short")), "24");
    ASSERT_EQ(st(file.read(acked.back().substr(0, 6), before)), "00");
    EXPECT_EQ(before, acked.back());
  }
  ASSERT_EQ(st(file.close()), "00");
  PosixFileLayer real;
  Contents back = contents_of(real, "S.DAT", 6);
  ASSERT_EQ(back.status, "00");
  EXPECT_EQ(back.records, acked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScratchFullDisk,
    ::testing::Values(FullDisk{"FirstWrite", 0, false}, FullDisk{"AfterOneStep", 1, false},
                      FullDisk{"StepTooBigEntryFits", 1, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(KeyedFileScratch, FailedBufferWriteIsReportedRefusesChangesAndAtClose) {
  const auto recs = many_records(3000);
  ASSERT_EQ(st(file.open_output("S.DAT", 6)), "00");
  // The buffer's write dies part-way, leaving a piece of an entry behind.
  files.fail(FileCall::pwrite, 1, EIO, false, 5000);
  std::size_t acked = 0;
  FileStatus s = status::success;
  for (const std::string& r : recs) {
    if (!(s = file.write(r)).ok()) break;
    ++acked;
  }
  ASSERT_EQ(st(s), "95");
  ASSERT_LT(acked, recs.size());
  EXPECT_EQ(st(file.write(record_of("999999", 40))), "98");
  EXPECT_EQ(st(file.remove(recs[0].substr(0, 6))), "98");
  // What is known stays readable.
  std::string r;
  ASSERT_EQ(st(file.read(recs[acked - 1].substr(0, 6), r)), "00");
  EXPECT_EQ(r, recs[acked - 1]);
  // Close says that acknowledged records were lost.
  EXPECT_EQ(st(file.close()), "95");
  // The file opens, holding the records that were written whole.
  PosixFileLayer real;
  Contents back = contents_of(real, "S.DAT", 6);
  ASSERT_EQ(back.status, "00");
  ASSERT_LT(back.records.size(), acked);
  EXPECT_GT(back.records.size(), 0u);
  EXPECT_TRUE(std::equal(back.records.begin(), back.records.end(), recs.begin()));
}

TEST_F(KeyedFileScratch, FailedWriteAtCloseIsReported) {
  ASSERT_EQ(st(file.open_output("S.DAT", 6)), "00");
  ASSERT_EQ(st(file.write(record_of("000001", 100))), "00");
  files.fail(FileCall::pwrite, 1, EIO);
  EXPECT_EQ(st(file.close()), "95");
  PosixFileLayer real;
  Contents back = contents_of(real, "S.DAT", 6);
  ASSERT_EQ(back.status, "00");
  EXPECT_TRUE(back.records.empty());
}

}  // namespace
}  // namespace gm::test
