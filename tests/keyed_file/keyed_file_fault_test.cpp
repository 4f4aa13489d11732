// Failures of the file system under the keyed file: a full disk, I/O errors,
// a failed sync, and a crash at every changing call followed by a power loss.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

#include "keyed_file/keyed_file.h"
#include "keyed_file_helpers.h"
#include "support/fakes.h"
#include "support/fault_file_layer.h"

namespace gm::test {
namespace {

class KeyedFileFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(st(file.open_output("F.DAT", 6)), "00");
    for (int i = 1; i <= 3; ++i)
      ASSERT_EQ(st(file.write(record_of("00000" + std::to_string(i), 100))), "00");
    before = TempDir::read_file("F.DAT");
  }
  TempDir dir;
  FaultFileLayer files;
  KeyedFile file{files, Durability::synced};
  std::string before;
};

struct WriteFailure {
  std::string name;
  int error;
  std::size_t partial_bytes;
  std::string status;
};

void PrintTo(const WriteFailure& c, std::ostream* os) { *os << c.name; }

class FailedWrites : public KeyedFileFaults, public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(FailedWrites, LeaveTheFileAsItWas) {
  const WriteFailure& c = GetParam();
  // Each of write, replace and remove meets the failure in turn.
  files.fail(FileCall::pwrite, 1, c.error, false, c.partial_bytes);
  EXPECT_EQ(st(file.write(record_of("000009", 300))), c.status);
  EXPECT_EQ(TempDir::read_file("F.DAT"), before);
  files.fail(FileCall::pwrite, 1, c.error, false, c.partial_bytes);
  EXPECT_EQ(st(file.replace(record_of("000002", 50, 'n'))), c.status);
  EXPECT_EQ(TempDir::read_file("F.DAT"), before);
  files.fail(FileCall::pwrite, 1, c.error, false, c.partial_bytes);
  EXPECT_EQ(st(file.remove("000003")), c.status);
  EXPECT_EQ(TempDir::read_file("F.DAT"), before);

  std::string r;
  EXPECT_EQ(st(file.read("000009", r)), "23");
  ASSERT_EQ(st(file.read("000002", r)), "00");
  EXPECT_EQ(r, record_of("000002", 100));
  ASSERT_EQ(st(file.read("000003", r)), "00");
  // The failure passes: the file goes on working.
  ASSERT_EQ(st(file.write(record_of("000009", 300))), "00");
  file.close();
  PosixFileLayer real;
  Contents c2 = contents_of(real, "F.DAT", 6);
  ASSERT_EQ(c2.status, "00");
  EXPECT_EQ(c2.records,
            (std::vector<std::string>{record_of("000001", 100), record_of("000002", 100),
                                      record_of("000003", 100), record_of("000009", 300)}));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FailedWrites,
    ::testing::Values(WriteFailure{"DiskFull", ENOSPC, 0, "24"},
                      WriteFailure{"DiskFullAfterShortWrite", ENOSPC, 11, "24"},
                      WriteFailure{"FileTooBig", EFBIG, 3, "24"},
                      WriteFailure{"QuotaExceeded", EDQUOT, 0, "24"},
                      WriteFailure{"IoError", EIO, 0, "95"},
                      WriteFailure{"IoErrorAfterShortWrite", EIO, 20, "95"}),
    [](const auto& info) { return info.param.name; });

TEST(KeyedFileFullDisk, WriteFitsWhenOnlyTheGrowthStepDoesNot) {
  TempDir dir;
  FaultFileLayer files;
  KeyedFile file(files, Durability::synced);
  ASSERT_EQ(st(file.open_output("F.DAT", 6)), "00");
  files.fail(FileCall::pwrite, 1, ENOSPC);  // the zeros written ahead
  ASSERT_EQ(st(file.write(record_of("000001", 100))), "00");
  files.fail(FileCall::pwrite, 1, ENOSPC, true);  // from now on nothing fits
  EXPECT_EQ(st(file.write(record_of("000002", 100))), "24");
  file.close();
  PosixFileLayer real;
  EXPECT_EQ(contents_of(real, "F.DAT", 6).records,
            std::vector<std::string>{record_of("000001", 100)});
}

TEST_F(KeyedFileFaults, FailedSyncRefusesEveryLaterChange) {
  // The sync that would take the entry back out fails too.
  files.fail(FileCall::sync, 1, EIO, true);
  EXPECT_EQ(st(file.write(record_of("000009", 30))), "98");
  EXPECT_EQ(st(file.write(record_of("000008", 30))), "98");
  EXPECT_EQ(st(file.remove("000001")), "98");
  EXPECT_EQ(st(file.replace(record_of("000001", 30))), "98");
  // What is known stays readable; the unacknowledged record is not shown.
  std::string r;
  EXPECT_EQ(st(file.read("000009", r)), "23");
  ASSERT_EQ(st(file.read("000001", r)), "00");
  EXPECT_EQ(r, record_of("000001", 100));
}

// A sync that fails leaves unknown which pages of the entry reached the
// disk: the entry is taken back out, so that the change it refused is truly
// not made, and the file goes on taking changes.
struct SyncFailure {
  const char* name;
  int error;
  std::function<FileStatus(KeyedFile&)> change;
};
void PrintTo(const SyncFailure& c, std::ostream* os) { *os << c.name; }

class FailedSyncs : public KeyedFileFaults, public ::testing::WithParamInterface<SyncFailure> {};

TEST_P(FailedSyncs, TakeTheChangeBackOut) {
  const std::vector<std::string> three = {record_of("000001", 100), record_of("000002", 100),
                                          record_of("000003", 100)};
  files.fail(FileCall::sync, 1, GetParam().error);
  EXPECT_EQ(st(GetParam().change(file)), "95");
  EXPECT_EQ(TempDir::read_file("F.DAT"), before);
  std::string r;
  EXPECT_EQ(st(file.read("000009", r)), "23");
  ASSERT_EQ(st(file.read("000003", r)), "00");
  // Reopened, the file does not hold the change that was refused.
  file.close();
  PosixFileLayer real;
  EXPECT_EQ(contents_of(real, "F.DAT", 6).records, three);
  // Without reopening, the file goes on: the same change is made once.
  ASSERT_EQ(st(file.open_io("F.DAT", 6)), "00");
  files.fail(FileCall::sync, 1, GetParam().error);
  EXPECT_EQ(st(GetParam().change(file)), "95");
  ASSERT_EQ(st(GetParam().change(file)), "00");
  file.close();
  KeyedFile model(real, Durability::synced);
  ASSERT_EQ(st(model.open_output("M.DAT", 6)), "00");
  for (const auto& rec : three) ASSERT_EQ(st(model.write(rec)), "00");
  ASSERT_EQ(st(GetParam().change(model)), "00");
  model.close();
  EXPECT_EQ(contents_of(real, "F.DAT", 6).records, contents_of(real, "M.DAT", 6).records);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FailedSyncs,
    ::testing::Values(
        SyncFailure{"WriteIoError", EIO, [](KeyedFile& f) { return f.write(record_of("000009", 300)); }},
        SyncFailure{"ReplaceIoError", EIO,
                    [](KeyedFile& f) { return f.replace(record_of("000002", 50, 'n')); }},
        SyncFailure{"RemoveNoRoom", ENOSPC, [](KeyedFile& f) { return f.remove("000003"); }},
        SyncFailure{"BatchIoError", EIO,
                    [](KeyedFile& f) {
                      f.begin_batch();
                      f.write(record_of("000009", 300));
                      f.remove("000001");
                      return f.commit_batch();
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// When the entry cannot be taken back out either, whether the change is on
// the disk is unknown: it is answered "98", as is every later change.
TEST_F(KeyedFileFaults, AFailedSyncThatCannotBeUndoneMayHaveStoredTheChange) {
  files.fail(FileCall::sync, 1, EIO);
  files.fail(FileCall::truncate, 1, EIO);
  EXPECT_EQ(st(file.write(record_of("000009", 30))), "98");
  EXPECT_EQ(operation_name(file.last_error().operation), "sync");
  EXPECT_EQ(st(file.write(record_of("000008", 30))), "98");
  EXPECT_EQ(st(file.close()), "00");
  // Here the entry stayed whole: "not stored" would have been untrue.
  PosixFileLayer real;
  EXPECT_EQ(contents_of(real, "F.DAT", 6).records,
            (std::vector<std::string>{record_of("000001", 100), record_of("000002", 100),
                                      record_of("000003", 100), record_of("000009", 30)}));
}

// A fixed run of changes on a synced file that compacts as it goes.
struct Step {
  char kind;  // 'w' write, 'r' replace, 'd' delete
  std::string key;
  std::size_t length;
};

std::vector<Step> scenario() {
  std::vector<Step> s;
  for (int i = 0; i < 8; ++i) s.push_back({'w', "00000" + std::to_string(i), 40 + 50u * i});
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 8; i += 2) {
      s.push_back({'r', "00000" + std::to_string(i), 30u + 60u * round + 7u * i});
      if (round == 1) s.push_back({'d', "00000" + std::to_string(i + 1), 0});
      if (round == 2) s.push_back({'w', "00000" + std::to_string(i + 1), 429});
    }
  return s;
}


FileStatus apply(KeyedFile& f, const Step& s, State& model) {
  std::string rec = record_of(s.key, s.length, static_cast<char>('a' + s.length % 26));
  FileStatus st = s.kind == 'w' ? f.write(rec) : s.kind == 'r' ? f.replace(rec) : f.remove(s.key);
  if (st.ok()) {
    if (s.kind == 'd')
      model.erase(s.key);
    else
      model[s.key] = rec;
  }
  return st;
}

TEST(KeyedFileCrash, PowerLossAtEveryChangingCallKeepsEveryAcknowledgedChange) {
  const std::vector<Step> steps = scenario();
  const int total_calls = changing_calls_of([&](KeyedFile& f) {
    State m;
    for (const Step& s : steps) ASSERT_EQ(st(apply(f, s, m)), "00");
  });
  if (HasFailure()) return;
  ASSERT_GT(total_calls, 60);
  crash_at_every_call(total_calls, {0, 13}, [&](KeyedFile& f, State& acked, State& in_flight) {
    for (const Step& step : steps) {
      State next = acked;
      if (!apply(f, step, next).ok()) {
        // The change that died may or may not have reached the disk.
        in_flight = acked;
        std::string rec = record_of(step.key, step.length, static_cast<char>('a' + step.length % 26));
        if (step.kind == 'd')
          in_flight.erase(step.key);
        else
          in_flight[step.key] = rec;
        return;
      }
      acked = next;
      in_flight = next;
    }
  });
}


// A scratch file makes no promise across a power loss, but when only the
// process dies (the system keeps what was written) the file opens holding
// the changes of some prefix of the acknowledged ones, never a damaged log.
TEST(KeyedFileCrash, ScratchFileKilledAtEveryChangingCallHoldsAPrefixOfItsChanges) {
  // Alone the scenario compacts often; behind many writes the buffer is
  // written several times.
  std::vector<Step> bulk;
  for (int i = 0; i < 1500; ++i) bulk.push_back({'w', std::to_string(100000 + i), 100u + i % 200});
  for (const Step& s : scenario()) bulk.push_back(s);
  for (const std::vector<Step>& steps : {scenario(), bulk}) {
    int total_calls = 0;
    {
      TempDir dir;
      FaultFileLayer files;
      KeyedFile f(files, Durability::scratch);
      f.set_compaction_floor(0);
      ASSERT_EQ(st(f.open_output("C.DAT", 6)), "00");
      State m;
      for (const Step& s : steps) ASSERT_EQ(st(apply(f, s, m)), "00");
      ASSERT_EQ(st(f.close()), "00");
      total_calls = files.changing_calls();
    }
    ASSERT_GT(total_calls, 5);
    for (int n = 1; n <= total_calls; ++n) {
      for (std::size_t partial : {std::size_t{0}, std::size_t{5000}}) {
        SCOPED_TRACE("crash at call " + std::to_string(n) + ", partial " + std::to_string(partial));
        TempDir dir;
        FaultFileLayer files;
        files.crash_at(n, partial);
        std::size_t applied = 0;
        bool created;
        {
          KeyedFile f(files, Durability::scratch);
          f.set_compaction_floor(0);
          created = f.open_output("C.DAT", 6).ok();
          State m;
          while (created && applied < steps.size() && apply(f, steps[applied], m).ok()) ++applied;
          f.close();
          ASSERT_TRUE(files.crashed());
        }
        PosixFileLayer real;
        Contents c = contents_of(real, "C.DAT", 6);
        if (!created && c.status == "91") continue;
        ASSERT_EQ(c.status, "00");
        // The state after some prefix of the steps (the one in flight included).
        State m;
        bool found = c.records.empty();
        for (std::size_t i = 0; !found && i < std::min(applied + 1, steps.size()); ++i) {
          const Step& s = steps[i];
          if (s.kind == 'd')
            m.erase(s.key);
          else
            m[s.key] = record_of(s.key, s.length, static_cast<char>('a' + s.length % 26));
          found = m.size() == c.records.size() && values(m) == c.records;
        }
        EXPECT_TRUE(found) << "file holds " << c.records.size() << " records, " << applied
                           << " steps acknowledged";
        KeyedFile again(real, Durability::scratch);
        ASSERT_EQ(st(again.open_io("C.DAT", 6)), "00");
        ASSERT_EQ(st(again.write(record_of("999999", 30))), "00");
      }
    }
  }
}

}  // namespace
}  // namespace gm::test
