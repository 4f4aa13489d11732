// Start-up after a run that died between storing a new memlet and rewriting
// the control record: the counter is caught up with that memlet, so the next
// add gets a free number. And after one that died while it created the file.
#include <gtest/gtest.h>

#include <ostream>

#include "keyed_file/keyed_file.h"
#include "memlets/maintenance.h"
#include "app/start_up.h"
#include "support/proof_memlet_file.h"
#include "support/proof_program.h"
#include "support/test_run.h"

namespace gm::test {
namespace {

std::vector<MemletValues> memlets_numbered(std::vector<int> numbers) {
  std::vector<MemletValues> out;
  for (int n : numbers) out.push_back(sample_memlet(n, 1));
  return out;
}

struct CounterCase {
  const char* name;
  std::vector<int> memlets;
  const char* control;  // in the file before start-up
  const char* after;    // last_memlet_number after start-up, and in the file
};
std::ostream& operator<<(std::ostream& os, const CounterCase& c) { return os << c.name; }

class StartUpCounter : public ::testing::TestWithParam<CounterCase> {};

TEST_P(StartUpCounter, IsCaughtUpOnlyWithTheMemletOfAnUnfinishedAdd) {
  const CounterCase& c = GetParam();
  TestRun run;
  write_memlet_file("MEMLETS.DAT", memlets_numbered(c.memlets), c.control);
  TempDir::write_file("GOMEMLET.CTL", "MEMLETS.DAT\r\n");
  run.console.press(keys::enter);
  RunState& s = *run.state;
  ASSERT_TRUE(start_up(s));
  EXPECT_EQ(s.memlet.last_memlet_number.str(), c.after);
  // Start-up still leaves the area blank and the next forward page at the
  // lowest memlet.
  EXPECT_EQ(std::string(s.memlet.current_memlet.bytes(), MemletRecord::max_length),
            std::string(MemletRecord::max_length, ' '));
  std::string record;
  ASSERT_TRUE(s.memlet.memlet_file.read_next(record).ok());
  EXPECT_EQ(record.substr(0, 6), sample_memlet(c.memlets.front(), 1).number);
  shut_down(s);
  const MemletFileCheck file = check_memlet_file("MEMLETS.DAT");
  ASSERT_EQ(file.problems(), "");
  ASSERT_TRUE(file.control);
  EXPECT_EQ(file.control->substr(6, 6), c.after);
  EXPECT_EQ(file.memlets.size(), c.memlets.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpCounter,
    ::testing::Values(
        CounterCase{"OneBehindTheLastMemlet", {1, 2, 3, 4}, "000003", "000004"},
        CounterCase{"InStep", {1, 2, 3, 4}, "000004", "000004"},
        CounterCase{"AheadAfterDeletes", {1, 2}, "000009", "000009"},
        // Not the trace of a crash: left as it is, adds are refused.
        CounterCase{"FarBehind", {1, 2, 3, 9}, "000003", "000003"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartUpCounter, TheNextAddAfterTheCatchUpGetsTheNextFreeNumber) {
  TestRun run;
  write_memlet_file("MEMLETS.DAT", memlets_numbered({1, 2, 3, 4}), "000003");
  TempDir::write_file("GOMEMLET.CTL", "MEMLETS.DAT\r\n");
  run.console.press(keys::enter);
  RunState& s = *run.state;
  ASSERT_TRUE(start_up(s));
  // Blank time, no day, 12/25/90, "NEW", F3.
  run.console.type("    ").type("    ").type("122590").type("NEW").press(keys::f3);
  add_memlet(s);
  shut_down(s);
  const MemletFileCheck file = check_memlet_file("MEMLETS.DAT");
  ASSERT_EQ(file.problems(), "");
  ASSERT_EQ(file.memlets.count("000005"), 1u);
  EXPECT_EQ(file.memlets.at("000005").substr(29), "NEW");
  EXPECT_EQ(file.control->substr(6, 6), "000005");
}

// What a start leaves that died after creating the file and before writing
// its control record: a keyed file with no record at all.
TEST(StartUpCreation, AMemletFileWithNoRecordAtAllGetsItsControlRecord) {
  TestRun run;
  {
    PosixFileLayer files;
    KeyedFile f(files, Durability::scratch);
    ASSERT_TRUE(f.open_output("MEMLETS.DAT", memlet_key_length).ok());
    f.close();
  }
  TempDir::write_file("GOMEMLET.CTL", "MEMLETS.DAT\r\n");
  run.console.press(keys::enter);
  RunState& s = *run.state;
  ASSERT_TRUE(start_up(s));
  EXPECT_EQ(s.memlet.last_memlet_number.str(), "000000");
  shut_down(s);
  const MemletFileCheck file = check_memlet_file("MEMLETS.DAT");
  ASSERT_EQ(file.problems(), "");
  EXPECT_EQ(*file.control, initial_control_record());
  EXPECT_TRUE(file.memlets.empty());
}

}  // namespace
}  // namespace gm::test
