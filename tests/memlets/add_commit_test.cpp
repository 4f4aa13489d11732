// An add stores its memlet and the control record that counts it as one
// commit. On a disk that fills up at any byte of that commit, or fails, or
// when the process dies at any of its file calls and the power goes with
// it, the file holds both or neither: the counter never falls behind a
// stored memlet, so no number is handed out twice.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "support/memlet_fixture.h"
#include "memlets/maintenance.h"
#include "memlet_file/record_display.h"
#include "support/fault_file_layer.h"
#include "support/proof_memlet_file.h"

namespace gm::test {
namespace {

const MemletValues kNew{"000013", "09:05", "MON2", "^^15^^", "New"};

// A run on three memlets (last number 12) whose file goes through a fault
// layer; what each key read saw on the message line is kept.
struct FaultyRun {
  FaultyRun() {
    // Written through the real layer, so the fault layer takes the file as
    // it finds it for durable.
    run.open_memlets(three_memlets());
    auto layer = std::make_unique<FaultFileLayer>();
    faults = layer.get();
    run.reopen_through(std::move(layer));
    run.console.before_read = [this](ScriptedConsole& c) { lines.push_back(c.screen().text(24, 15, 52)); };
    run.console.type("0905MON2^^15^^New").press(keys::f3);
  }
  std::string message_line() { return run.screen().text(24, 15, 52); }
  bool was_shown(std::string_view text) const {
    std::string line(text);
    line.resize(52, ' ');
    for (const auto& l : lines)
      if (l == line) return true;
    return false;
  }

  TestRun run;
  FaultFileLayer* faults = nullptr;
  std::vector<std::string> lines;
};

std::string padded(std::string_view text) {
  std::string s(text);
  s.resize(52, ' ');
  return s;
}


std::vector<std::string> with_new_memlet() {
  std::vector<MemletValues> m = three_memlets();
  m.push_back(kNew);
  return file_of(m, "000013");
}

// The bytes one add appends to the log, and its writes, measured on a
// working disk.
std::size_t bytes_of_one_add(int* writes = nullptr) {
  FaultyRun r;
  const auto before = std::filesystem::file_size("MEMLETS.DAT");
  add_memlet(*r.run.state);
  if (writes) *writes = r.faults->calls(FileCall::pwrite);
  r.run.state->memlet.memlet_file.close();
  return static_cast<std::size_t>(std::filesystem::file_size("MEMLETS.DAT") - before);
}

// After a failed add, a start on the same file with the disk working
// again: the next add takes the number that was given back, and the
// counter follows it.
void expect_next_add_takes_thirteen(FaultyRun& r) {
  PosixFileLayer files;
  RunState s(r.run.console, r.run.clock, r.run.printer, files);
  ASSERT_TRUE(s.memlet.memlet_file.open_io("MEMLETS.DAT", memlet_key_length).ok());
  std::string control;
  ASSERT_TRUE(s.memlet.memlet_file.read(control_record_key, control).ok());
  s.memlet.last_memlet_number.assign(control.substr(6, 6));
  s.memlet.current_memlet.fill(' ');
  r.run.console.type("0905MON2^^15^^New").press(keys::f3);
  add_memlet(s);
  s.memlet.memlet_file.close();
  EXPECT_EQ(records_on_disk("MEMLETS.DAT"), with_new_memlet());
}

TEST(AddCommit, ADiskFullAtAnyByteOfTheAddStoresNeitherAndGivesTheNumberBack) {
  int writes = 0;
  const std::size_t total = bytes_of_one_add(&writes);
  ASSERT_GT(total, 8 + memlet_bytes(kNew).size() + 8 + 30);  // memlet and control record
  // The disk fills up after `room` bytes of the add's first write (the
  // file growing ahead of its log) and stays full; or the add's own entry
  // is cut after `room` bytes.
  for (const bool own_entry : {false, true}) {
    for (std::size_t room = 0; room < total; ++room) {
      FaultyRun r;
      if (own_entry) {
        r.faults->fail(FileCall::pwrite, writes, ENOSPC, false, room);
      } else {
        r.faults->fail(FileCall::pwrite, 1, ENOSPC, true, room);
      }
      add_memlet(*r.run.state);
      const std::string where = (own_entry ? "entry cut at " : "full after ") + std::to_string(room);
      EXPECT_EQ(r.run.console.keys_left(), 0u) << where;
      EXPECT_EQ(r.message_line(), padded("MEMLET RECORD ALREADY EXISTS")) << where;
      EXPECT_FALSE(r.was_shown("ADDED NEW MEMLET RECORD")) << where;
      EXPECT_EQ(r.run.state->memlet.last_memlet_number.str(), "000012") << where;
      r.run.state->memlet.memlet_file.close();
      EXPECT_EQ(records_on_disk("MEMLETS.DAT"), file_of(three_memlets(), "000012")) << where;
      if (room % 16 == 0) expect_next_add_takes_thirteen(r);
      if (HasFailure()) return;
    }
  }
}

// Refused for want of room, the add leaves the memlet in the record area as
// entered: once there is room again, the next add offers it unchanged and
// Enter through its fields stores it.
TEST(AddCommit, AnAddRefusedForWantOfRoomIsOfferedAgainAsEntered) {
  int writes = 0;
  bytes_of_one_add(&writes);
  FaultyRun r;
  RunState& s = *r.run.state;
  s.memlet.current_memlet.memlet_number.assign("000003");
  ASSERT_TRUE(read_and_show_memlet(s).ok());  // so the add starts from a copy
  r.faults->fail(FileCall::pwrite, writes, ENOSPC);  // the add's own entry
  add_memlet(s);
  ASSERT_EQ(r.message_line(), padded("MEMLET RECORD ALREADY EXISTS"));
  // The description "New" was typed over "Three".
  const MemletValues entered{"000013", "09:05", "MON2", "^^15^^", "Newee"};
  EXPECT_EQ(s.memlet.current_memlet.record(memlet_bytes(entered).size()), memlet_bytes(entered));

  r.run.console.press(keys::enter, 6).press(keys::f3);
  add_memlet(s);
  EXPECT_EQ(r.run.console.keys_left(), 0u) << r.run.screen().dump();
  EXPECT_EQ(r.message_line(), padded("ADDED NEW MEMLET RECORD"));
  s.memlet.memlet_file.close();
  std::vector<MemletValues> m = three_memlets();
  m.push_back(entered);
  EXPECT_EQ(records_on_disk("MEMLETS.DAT"), file_of(m, "000013"));
}

struct Failure {
  const char* name;
  FileCall call;
  int error;
  const char* message;  // "" when only a refusal without a pause is allowed
  bool forever = true;  // else only the first such call fails
};
std::ostream& operator<<(std::ostream& os, const Failure& f) { return os << f.name; }

class AddCommitFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(AddCommitFailure, FailsTheWholeAddWithItsMessageAndPause) {
  const Failure& f = GetParam();
  FaultyRun r;
  r.faults->fail(f.call, 1, f.error, f.forever);
  r.run.console.press(keys::enter);  // the pause's key
  add_memlet(*r.run.state);
  EXPECT_EQ(r.run.console.keys_left(), 0u) << r.run.screen().dump();
  EXPECT_TRUE(r.was_shown(f.message)) << r.run.screen().dump();
  EXPECT_FALSE(r.was_shown("ADDED NEW MEMLET RECORD"));
  EXPECT_EQ(r.run.state->memlet.last_memlet_number.str(), "000012");
  r.run.state->memlet.memlet_file.close();
  // A sync that failed and could not be undone leaves the disk's state
  // unknown: both or neither.
  const auto on_disk = records_on_disk("MEMLETS.DAT");
  if (f.call == FileCall::sync && f.forever && on_disk == with_new_memlet()) return;
  EXPECT_EQ(on_disk, file_of(three_memlets(), "000012"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AddCommitFailure,
    ::testing::Values(Failure{"WriteIoError", FileCall::pwrite, EIO,
                              "ERROR - MEMLET NOT ADDED, FILE ERROR-HIT ENTER"},
                      Failure{"SyncIoError", FileCall::sync, EIO,
                              "ERROR - MEMLET NOT ADDED, FILE ERROR-HIT ENTER", false},
                      Failure{"SyncNoRoom", FileCall::sync, ENOSPC,
                              "ERROR - MEMLET NOT ADDED, FILE ERROR-HIT ENTER", false},
                      // The sync that would take the add back out fails too.
                      Failure{"SyncIoErrorForGood", FileCall::sync, EIO,
                              "ERROR - LAST CHANGE MAY BE STORED, RESTART-HIT ENTER"},
                      Failure{"SyncNoRoomForGood", FileCall::sync, ENOSPC,
                              "ERROR - LAST CHANGE MAY BE STORED, RESTART-HIT ENTER"}),
    [](const auto& info) { return std::string(info.param.name); });

// The process dies at each changing file call of the add (a write dying
// after any number of its bytes), and the power goes: whichever pages of
// what was not yet synced reach the disk, the file opens with the memlet
// and its counter, or with neither.
TEST(AddCommit, ACrashAtAnyCallOfTheAddLeavesBothOrNeither) {
  int writes = 0;
  const std::size_t total = bytes_of_one_add(&writes);
  int both = 0, neither = 0, rounds = 0;
  for (int call = 1;; ++call) {
    bool reached = true;
    // The writes come first (the file growing ahead of its log, then the
    // add's entry): each is cut at every byte.
    for (std::size_t cut = 0; cut <= total; cut += call <= writes ? 1 : total + 1) {
      for (std::uint32_t seed = 0; seed < 4; ++seed) {
        FaultyRun r;
        r.faults->crash_at(call, cut);
        r.run.console.press(keys::enter);  // for a pause, if the add gets one
        add_memlet(*r.run.state);
        if (!r.faults->crashed()) {
          reached = false;
          break;
        }
        EXPECT_FALSE(r.was_shown("ADDED NEW MEMLET RECORD")) << call << "/" << cut;
        r.faults->power_loss(seed);
        r.run.state->memlet.memlet_file.close();
        ++rounds;
        const auto on_disk = records_on_disk("MEMLETS.DAT");
        if (on_disk == with_new_memlet()) {
          ++both;
        } else {
          EXPECT_EQ(on_disk, file_of(three_memlets(), "000012"))
              << "crash at call " << call << " after " << cut << " bytes, seed " << seed;
          ++neither;
        }
        if (HasFailure()) return;
      }
      if (!reached) break;
    }
    if (!reached) break;
  }
  EXPECT_GT(rounds, 0);
  EXPECT_GT(neither, 0);
  std::printf("%d crash rounds: %d with both, %d with neither\n", rounds, both, neither);
}

}  // namespace
}  // namespace gm::test
