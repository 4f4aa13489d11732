// Grouped changes: staged with the statuses they would have one by one,
// invisible to reads until committed, committed with one write and one sync,
// and after a failure or a crash present wholly or not at all.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <map>

#include "keyed_file/keyed_file.h"
#include "keyed_file_helpers.h"
#include "support/fakes.h"
#include "support/fault_file_layer.h"

namespace gm::test {
namespace {


std::vector<std::string> walk(KeyedFile& f) {
  std::vector<std::string> v;
  std::string r;
  if (!f.start_not_less("").ok()) return v;
  while (f.read_next(r).ok()) v.push_back(r);
  return v;
}

class KeyedFileBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(st(file.open_output("B.DAT", 6)), "00");
    for (int i = 1; i <= 3; ++i) {
      std::string r = record_of("00000" + std::to_string(i), 40 + 10 * i);
      ASSERT_EQ(st(file.write(r)), "00");
      before[r.substr(0, 6)] = r;
    }
    bytes_before = TempDir::read_file("B.DAT");
  }
  TempDir dir;
  FaultFileLayer files;
  KeyedFile file{files, Durability::synced};
  State before;
  std::string bytes_before;
};

// Each change of the batch answers as it would one by one after the ones
// before it, while reads still see the file as it was.
TEST_F(KeyedFileBatch, StagedChangesAnswerInTurnAndStayUnseenUntilCommitted) {
  ASSERT_EQ(st(file.begin_batch()), "00");
  EXPECT_TRUE(file.in_batch());
  EXPECT_EQ(st(file.begin_batch()), "96");
  struct Change {
    char kind;
    std::string key;
    std::size_t length;
    std::string status;
  };
  const std::vector<Change> changes{
      {'d', "000001", 0, "00"},   {'d', "000001", 0, "23"},  // gone within the batch
      {'r', "000001", 70, "23"},  {'w', "000001", 99, "00"},  // and back again
      {'w', "000001", 99, "22"},  {'r', "000001", 33, "00"},
      {'w', "000009", 429, "00"}, {'r', "000009", 12, "00"},  {'d', "000009", 0, "00"},
      {'w', "000008", 7, "00"},   {'r', "000002", 200, "00"}, {'d', "000007", 0, "23"},
      {'r', "000006", 20, "23"},  {'w', "000003", 20, "22"},
  };
  State after = before;
  for (const Change& c : changes) {
    SCOPED_TRACE(std::string(1, c.kind) + " " + c.key);
    const std::string rec = record_of(c.key, c.length, 'b');
    FileStatus s = c.kind == 'w' ? file.write(rec) : c.kind == 'r' ? file.replace(rec) : file.remove(c.key);
    ASSERT_EQ(st(s), c.status);
    if (s.ok()) {
      if (c.kind == 'd')
        after.erase(c.key);
      else
        after[c.key] = rec;
    }
  }
  // Out-of-range records are refused as ever, and not staged.
  EXPECT_EQ(st(file.write(std::string(430, 'x'))), "97");
  EXPECT_EQ(st(file.remove("0001")), "97");
  std::string r;
  EXPECT_EQ(st(file.read("000009", r)), "23");
  ASSERT_EQ(st(file.read("000001", r)), "00");
  EXPECT_EQ(r, before["000001"]);
  EXPECT_EQ(walk(file), values(before));
  EXPECT_TRUE(TempDir::read_file("B.DAT") == bytes_before);

  const int syncs = files.calls(FileCall::sync);
  ASSERT_EQ(st(file.commit_batch()), "00");
  EXPECT_EQ(files.calls(FileCall::sync), syncs + 1);
  EXPECT_FALSE(file.in_batch());
  EXPECT_EQ(file.record_count(), after.size());
  EXPECT_EQ(walk(file), values(after));
  ASSERT_EQ(st(file.close()), "00");
  PosixFileLayer real;
  Contents c = contents_of(real, "B.DAT", 6);
  ASSERT_EQ(c.status, "00");
  EXPECT_EQ(c.records, values(after));
}

TEST_F(KeyedFileBatch, ManyChangesGoInOneWriteAndOneSync) {
  ASSERT_EQ(st(file.begin_batch()), "00");
  State after = before;
  for (int i = 10; i < 2000; ++i) {
    std::string rec = record_of(std::to_string(100000 + i), 30 + i % 300);
    ASSERT_EQ(st(file.write(rec)), "00");
    after[rec.substr(0, 6)] = rec;
  }
  ASSERT_EQ(st(file.remove("000002")), "00");
  after.erase("000002");
  const int writes = files.calls(FileCall::pwrite), syncs = files.calls(FileCall::sync);
  ASSERT_EQ(st(file.commit_batch()), "00");
  // The zeros that grow the file ahead of the log may take writes of their own.
  const int zero_writes = files.calls(FileCall::pwrite) - writes - 1;
  EXPECT_GE(zero_writes, 0);
  EXPECT_EQ(files.calls(FileCall::sync), syncs + 1);
  file.close();
  KeyedFile again(files, Durability::synced);
  ASSERT_EQ(st(again.open_io("B.DAT", 6)), "00");
  EXPECT_EQ(walk(again), values(after));
}

TEST_F(KeyedFileBatch, AbandonedEmptyAndClosedBatchesLeaveTheFileAlone) {
  ASSERT_EQ(st(file.begin_batch()), "00");
  ASSERT_EQ(st(file.commit_batch()), "00");  // empty
  EXPECT_EQ(st(file.commit_batch()), "96");   // none open
  ASSERT_EQ(st(file.begin_batch()), "00");
  ASSERT_EQ(st(file.remove("000001")), "00");
  file.abandon_batch();
  EXPECT_FALSE(file.in_batch());
  EXPECT_EQ(walk(file), values(before));
  ASSERT_EQ(st(file.begin_batch()), "00");
  ASSERT_EQ(st(file.remove("000002")), "00");
  ASSERT_EQ(st(file.close()), "00");
  EXPECT_FALSE(file.in_batch());
  // Closing cuts off the zeros written ahead of the log, and nothing else.
  const std::string now = TempDir::read_file("B.DAT");
  EXPECT_TRUE(now.size() > 16 && bytes_before.compare(0, now.size(), now) == 0);
  EXPECT_TRUE(bytes_before.find_first_not_of('\0', now.size()) == std::string::npos);
  // Not open for update: no batch.
  KeyedFile input(files, Durability::synced);
  ASSERT_EQ(st(input.open_input("B.DAT", 6)), "00");
  EXPECT_EQ(st(input.begin_batch()), "96");
  EXPECT_FALSE(input.in_batch());
  KeyedFile closed(files, Durability::synced);
  EXPECT_EQ(st(closed.begin_batch()), "96");
  EXPECT_EQ(st(closed.commit_batch()), "96");
}

struct CommitFailure {
  std::string name;
  int error;
  std::size_t partial_bytes;
  std::string status;
};
void PrintTo(const CommitFailure& c, std::ostream* os) { *os << c.name; }

class FailedCommits : public KeyedFileBatch, public ::testing::WithParamInterface<CommitFailure> {};

TEST_P(FailedCommits, ApplyNothingAndTheFileGoesOn) {
  const CommitFailure& c = GetParam();
  ASSERT_EQ(st(file.begin_batch()), "00");
  ASSERT_EQ(st(file.remove("000001")), "00");
  ASSERT_EQ(st(file.replace(record_of("000002", 300, 'r'))), "00");
  ASSERT_EQ(st(file.write(record_of("000005", 20))), "00");
  files.fail(FileCall::pwrite, 1, c.error, false, c.partial_bytes);
  EXPECT_EQ(st(file.commit_batch()), c.status);
  EXPECT_FALSE(file.in_batch());
  EXPECT_EQ(walk(file), values(before));
  EXPECT_TRUE(TempDir::read_file("B.DAT") == bytes_before);
  // The same batch again goes through.
  ASSERT_EQ(st(file.begin_batch()), "00");
  ASSERT_EQ(st(file.remove("000001")), "00");
  ASSERT_EQ(st(file.write(record_of("000005", 20))), "00");
  ASSERT_EQ(st(file.commit_batch()), "00");
  State after = before;
  after.erase("000001");
  after["000005"] = record_of("000005", 20);
  file.close();
  PosixFileLayer real;
  EXPECT_EQ(contents_of(real, "B.DAT", 6).records, values(after));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FailedCommits,
    ::testing::Values(CommitFailure{"DiskFull", ENOSPC, 0, "24"},
                      CommitFailure{"DiskFullAfterShortWrite", ENOSPC, 37, "24"},
                      CommitFailure{"IoErrorAfterShortWrite", EIO, 100, "95"}),
    [](const auto& info) { return info.param.name; });

TEST_F(KeyedFileBatch, FailedSyncFailsTheCommitAndLaterChanges) {
  ASSERT_EQ(st(file.begin_batch()), "00");
  ASSERT_EQ(st(file.remove("000001")), "00");
  ASSERT_EQ(st(file.remove("000002")), "00");
  files.fail(FileCall::sync, 1, EIO, true);  // the undo's sync too
  EXPECT_EQ(st(file.commit_batch()), "98");
  EXPECT_EQ(walk(file), values(before));
  EXPECT_EQ(st(file.begin_batch()), "00");
  EXPECT_EQ(st(file.remove("000003")), "98");
  EXPECT_EQ(st(file.commit_batch()), "00");  // nothing staged
}

TEST(KeyedFileBatchLimits, AGroupPastItsLargestSizeIsRefusedWithNoRoom) {
  TempDir dir;
  PosixFileLayer files;
  KeyedFile f(files, Durability::scratch);
  ASSERT_EQ(st(f.open_output("G.DAT", 6)), "00");
  ASSERT_EQ(st(f.begin_batch()), "00");
  // 437 log bytes each: 76,800 of them pass 32 MiB.
  for (int i = 0; i < 76800; ++i) ASSERT_EQ(st(f.write(record_of(std::to_string(100000 + i), 429))), "00");
  EXPECT_EQ(st(f.commit_batch()), "24");
  EXPECT_EQ(f.record_count(), 0u);
  // Just within the largest size, a group larger than a scratch file's
  // buffer is written whole.
  ASSERT_EQ(st(f.begin_batch()), "00");
  for (int i = 0; i < 76700; ++i) ASSERT_EQ(st(f.write(record_of(std::to_string(100000 + i), 429))), "00");
  ASSERT_EQ(st(f.commit_batch()), "00");
  ASSERT_EQ(st(f.close()), "00");
  KeyedFile g(files, Durability::scratch);
  ASSERT_EQ(st(g.open_input("G.DAT", 6)), "00");
  EXPECT_EQ(g.record_count(), 76700u);
}

// A group cut short anywhere, or with its last page missing, is a torn
// tail and goes wholly; a member damaged inside a group that other entries
// follow is damage.
TEST(KeyedFileBatchOnDisk, TornGroupGoesWholeDamagedGroupIsRefused) {
  TempDir dir;
  PosixFileLayer files;
  std::string committed, whole;
  std::vector<std::string> kept;
  {
    KeyedFile f(files, Durability::synced);
    ASSERT_EQ(st(f.open_output("T.DAT", 6)), "00");
    for (int i = 0; i < 3; ++i) {
      kept.push_back(record_of("00000" + std::to_string(i), 100));
      ASSERT_EQ(st(f.write(kept.back())), "00");
    }
    ASSERT_EQ(st(f.close()), "00");
    committed = TempDir::read_file("T.DAT");
    ASSERT_EQ(st(f.open_io("T.DAT", 6)), "00");
    ASSERT_EQ(st(f.begin_batch()), "00");
    for (int i = 0; i < 30; ++i) ASSERT_EQ(st(f.write(record_of(std::to_string(100000 + i), 300))), "00");
    ASSERT_EQ(st(f.remove("000001")), "00");
    ASSERT_EQ(st(f.commit_batch()), "00");
    ASSERT_EQ(st(f.close()), "00");
    whole = TempDir::read_file("T.DAT");
  }
  ASSERT_GT(whole.size(), committed.size() + 9000);
  for (std::size_t cut = committed.size() + 1; cut < whole.size(); cut += 97) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    // Cut off, or the rest of the group's bytes never written (zeros).
    for (bool zeros : {false, true}) {
      std::string torn = whole.substr(0, cut);
      if (zeros) torn += std::string(whole.size() - cut, '\0');
      TempDir::write_file("T.DAT", torn);
      Contents c = contents_of(files, "T.DAT", 6);
      ASSERT_EQ(c.status, "00");
      EXPECT_EQ(c.records, kept);
    }
  }
  // A flipped bit in a member, with an entry behind the group.
  KeyedFile f(files, Durability::synced);
  TempDir::write_file("T.DAT", whole);
  ASSERT_EQ(st(f.open_io("T.DAT", 6)), "00");
  ASSERT_EQ(st(f.write(record_of("000009", 50))), "00");
  ASSERT_EQ(st(f.close()), "00");
  std::string damaged = TempDir::read_file("T.DAT");
  damaged[committed.size() + 2000] ^= 0x08;
  TempDir::write_file("T.DAT", damaged);
  EXPECT_EQ(contents_of(files, "T.DAT", 6).status, "93");
  EXPECT_TRUE(TempDir::read_file("T.DAT") == damaged);
}


// Batches of changes on a synced file that grows and compacts as it goes.
struct BatchStep {
  char kind;  // 'w' write, 'r' replace, 'd' delete
  std::string key;
  std::size_t length;
};

std::vector<std::vector<BatchStep>> batches() {
  std::vector<std::vector<BatchStep>> out;
  for (int b = 0; b < 8; ++b) {
    std::vector<BatchStep> batch;
    const int n = b == 5 ? 200 : 2 + b;  // one batch spans several pages
    for (int i = 0; i < n; ++i) {
      const std::string key = std::to_string(100000 + (b * 37 + i * 11) % 60);
      batch.push_back({"wrd"[(b + i) % 3], key, 20 + (b * 131u + i * 17u) % 410});
    }
    out.push_back(batch);
  }
  return out;
}

// Applies a batch; the model takes the changes that were staged with "00".
FileStatus apply_batch(KeyedFile& f, const std::vector<BatchStep>& batch, State& model) {
  if (FileStatus s = f.begin_batch(); !s.ok()) return s;
  for (const BatchStep& s : batch) {
    const std::string rec = record_of(s.key, s.length, static_cast<char>('a' + s.length % 26));
    FileStatus r = s.kind == 'w' ? f.write(rec) : s.kind == 'r' ? f.replace(rec) : f.remove(s.key);
    if (!r.ok()) continue;  // "22" or "23", as one by one
    if (s.kind == 'd')
      model.erase(s.key);
    else
      model[s.key] = rec;
  }
  return f.commit_batch();
}

TEST(KeyedFileBatchCrash, PowerLossAtEveryChangingCallLeavesEachBatchWholeOrAbsent) {
  const auto all = batches();
  const int total_calls = changing_calls_of([&](KeyedFile& f) {
    State m;
    for (const auto& b : all) ASSERT_EQ(st(apply_batch(f, b, m)), "00");
  });
  if (HasFailure()) return;
  ASSERT_GT(total_calls, 20);
  // Without pages kept, every partial write; with them, two in turn.
  crash_at_every_call(total_calls, {0, 13, 5000}, [&](KeyedFile& f, State& acked, State& in_flight) {
    for (const auto& batch : all) {
      State next = acked;
      if (!apply_batch(f, batch, next).ok()) {
        in_flight = next;  // the batch that died: wholly there or not at all
        return;
      }
      acked = in_flight = next;
    }
  });
}

}  // namespace
}  // namespace gm::test
