// A purge deletes through one commit: the file afterwards holds every
// delete of the walk or none of them, whatever the disk does (fills up at
// any byte, fails a write or a sync) and wherever the process dies among
// the purge's file calls (with any pages of what was not yet synced lost).
// A purge whose commit fails says so and waits; the file is as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "memlet_file/memlet_file.h"
#include "purge/purge.h"
#include "support/fault_file_layer.h"
#include "support/proof_memlet_file.h"
#include "support/test_run.h"

namespace gm::test {
namespace {

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Memlets 1..count; two of every three are dated 1986 and fall to a purge
// up to 01/01/88, the third recurs every year and stays.
std::vector<MemletValues> memlets_for(int count) {
  std::vector<MemletValues> out;
  for (int n = 1; n <= count; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "%06d", n);
    out.push_back({number, "", "", n % 3 == 0 ? "0101^^" : "010186",
                   "memlet " + std::string(number) + " to be kept or purged, as its date says"});
  }
  return out;
}

std::vector<std::string> file_of(const std::vector<MemletValues>& memlets, bool purged, int last) {
  char control[16];
  std::snprintf(control, sizeof control, "%06d", last);
  std::vector<std::string> out{control_record_bytes(control)};
  for (const auto& m : memlets)
    if (!purged || m.date == "0101^^") out.push_back(memlet_bytes(m));
  return out;
}


// A purge up to 01/01/88 on a memlet file that goes through a fault layer.
struct FaultyPurge {
  explicit FaultyPurge(int count) : memlets(memlets_for(count)) {
    // Written through the real layer, so the fault layer takes the file as
    // it finds it for durable.
    run.open_memlets(memlets);
    auto layer = std::make_unique<FaultFileLayer>();
    faults = layer.get();
    run.reopen_through(std::move(layer));
    run.console.before_read = [this](ScriptedConsole& c) {
      messages.push_back(trimmed(c.screen().text(24, 15, 52)));
    };
    run.console.type("010188");
  }
  void purge() {
    purge_memlets(*run.state);
    run.state->memlet.memlet_file.close();
  }
  int count_message(std::string_view text) const {
    return static_cast<int>(std::count(messages.begin(), messages.end(), std::string(text)));
  }

  std::vector<MemletValues> memlets;
  TestRun run;
  FaultFileLayer* faults = nullptr;
  std::vector<std::string> messages;
};

// The changing file calls of one purge of `count` memlets that goes well.
int changing_calls_of_a_purge(int count, std::size_t* bytes_written = nullptr,
                              int* writes = nullptr) {
  FaultyPurge p(count);
  const auto before = std::filesystem::file_size("MEMLETS.DAT");
  p.purge();
  if (bytes_written) *bytes_written = std::filesystem::file_size("MEMLETS.DAT") - before;
  if (writes) *writes = p.faults->calls(FileCall::pwrite);
  EXPECT_EQ(records_on_disk("MEMLETS.DAT"), file_of(p.memlets, true, count));
  return p.faults->changing_calls();
}

TEST(PurgeCommit, GoingWellItSyncsOnceForTheWholePurge) {
  FaultyPurge p(30);
  p.purge();
  EXPECT_EQ(p.faults->calls(FileCall::sync), 1);
  EXPECT_EQ(p.count_message(error_deleting_memlet), 0);
  EXPECT_EQ(p.count_message(purge_not_committed), 0);
  EXPECT_EQ(records_on_disk("MEMLETS.DAT"), file_of(p.memlets, true, 30));
}

struct Failure {
  const char* name;
  FileCall call;
  int error;
};
std::ostream& operator<<(std::ostream& os, const Failure& f) { return os << f.name; }

class PurgeCommitFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(PurgeCommitFailure, IsAFailedPurgeWithItsMessageAndTheFileAsBefore) {
  const Failure& f = GetParam();
  std::size_t group = 0;
  int writes = 0;
  changing_calls_of_a_purge(12, &group, &writes);
  ASSERT_GT(group, 8u * 14);
  // A write fails after any number of its bytes: the first one (the file
  // growing ahead of its log) and every one after it, or only the purge's
  // own entry. A sync fails whole.
  for (const bool own_entry : {false, true}) {
    const std::size_t cuts = f.call == FileCall::pwrite ? group : 1;
    for (std::size_t cut = 0; cut < cuts; ++cut) {
      FaultyPurge p(12);
      if (f.call != FileCall::pwrite) {
        p.faults->fail(f.call, 1, f.error, !own_entry);
      } else if (own_entry) {
        p.faults->fail(f.call, writes, f.error, false, cut);
      } else {
        p.faults->fail(f.call, 1, f.error, true, cut);
      }
      const std::string where = (own_entry ? "once, cut at " : "for good, cut at ") + std::to_string(cut);
      p.run.console.press(keys::enter);  // the pause
      p.purge();
      EXPECT_EQ(p.run.console.keys_left(), 0u) << where;
      // A sync failing for good fails the one that would undo the group too.
      const std::string_view message = f.call == FileCall::sync && !own_entry
                                           ? change_may_be_stored_message
                                           : purge_not_committed;
      EXPECT_EQ(p.count_message(message), 1) << where;
      EXPECT_EQ(p.messages.back(), message) << where;
      EXPECT_EQ(p.count_message(error_deleting_memlet), 0);
      // The main screen came back, with the next forward page at the lowest
      // memlet, which is still there.
      EXPECT_EQ(p.run.screen().text(6, 15, 7), "ACTION:");
      EXPECT_EQ(p.run.state->memlet.current_memlet.memlet_number.str(), "000000");
      const auto on_disk = records_on_disk("MEMLETS.DAT");
      // After a failed sync that cannot be undone the disk may hold the purge
      // whole; never a part.
      if (f.call == FileCall::sync && !own_entry && on_disk == file_of(p.memlets, true, 12)) continue;
      EXPECT_EQ(on_disk, file_of(p.memlets, false, 12)) << where;
      if (HasFailure()) return;
    }
  }
  // With the disk working again the same purge goes through.
  FaultyPurge again(12);
  again.purge();
  EXPECT_EQ(records_on_disk("MEMLETS.DAT"), file_of(again.memlets, true, 12));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PurgeCommitFailure,
                         ::testing::Values(Failure{"DiskFullAtEveryByte", FileCall::pwrite, ENOSPC},
                                           Failure{"WriteErrorAtEveryByte", FileCall::pwrite, EIO},
                                           Failure{"SyncError", FileCall::sync, EIO},
                                           Failure{"SyncNoRoom", FileCall::sync, ENOSPC}),
                         [](const auto& info) { return std::string(info.param.name); });

// The process dies at each changing call of a purge, a write dying after
// `cut` of its bytes, and then the power goes, keeping the pages the seed
// picks of what was not yet synced. The small file dies at every byte of
// each of its writes; the large one is compacted after its commit, and
// dies at each call of that too.
struct CrashCase {
  const char* name;
  int memlets;
  std::vector<std::size_t> cuts;  // empty: every byte of the commit's writes
};
std::ostream& operator<<(std::ostream& os, const CrashCase& c) { return os << c.name; }

class PurgeCrash : public ::testing::TestWithParam<CrashCase> {};

TEST_P(PurgeCrash, LeavesEveryDeleteOrNone) {
  const CrashCase& c = GetParam();
  std::size_t group = 0;
  int writes = 0;
  const int calls = changing_calls_of_a_purge(c.memlets, &group, &writes);
  // The small file's writes (growing the file, then the entry) come first
  // and are each cut at every byte; the large one's at a few places.
  std::vector<std::size_t> every_byte;
  if (c.cuts.empty())
    for (std::size_t b = 0; b <= group; ++b) every_byte.push_back(b);
  int all = 0, none = 0, rounds = 0;
  for (int call = 1; call <= calls; ++call) {
    const std::vector<std::size_t>& cuts = !c.cuts.empty() ? c.cuts
                                           : call <= writes ? every_byte
                                                            : std::vector<std::size_t>{0};
    for (std::size_t cut : cuts) {
      for (std::uint32_t seed = 0; seed < 3; ++seed) {
        FaultyPurge p(c.memlets);
        p.faults->crash_at(call, cut);
        p.run.console.press(keys::enter);  // for a pause, if the purge gets one
        p.purge();
        ASSERT_TRUE(p.faults->crashed()) << call;
        p.faults->power_loss(seed);
        ++rounds;
        const auto on_disk = records_on_disk("MEMLETS.DAT");
        if (on_disk == file_of(p.memlets, true, c.memlets)) {
          ++all;
        } else {
          ASSERT_EQ(on_disk, file_of(p.memlets, false, c.memlets))
              << "crash at call " << call << " of " << calls << " after " << cut
              << " bytes, seed " << seed;
          ++none;
        }
      }
    }
  }
  EXPECT_GT(all, 0);
  EXPECT_GT(none, 0);
  std::printf("%s: %d changing calls, %d crash rounds: %d purged whole, %d not at all\n", c.name,
              calls, rounds, all, none);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PurgeCrash,
    ::testing::Values(CrashCase{"Small", 12, {}},
                      CrashCase{"LargeAndCompacted", 1500, {0, 1, 8, 4095, 4096, 4097, 9000, 1u << 20}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PurgeCrash, TheLargeOneIsCompactedAfterItsCommit) {
  // The commit (one write, one sync) and then the compaction's calls.
  EXPECT_GT(changing_calls_of_a_purge(1500), 4);
}

}  // namespace
}  // namespace gm::test
