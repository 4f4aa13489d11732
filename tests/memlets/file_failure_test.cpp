// The actions on a memlet file whose writes fail: nothing is reported as done
// that was not done, and nothing that was in the file is lost.
#include <gtest/gtest.h>

#include "failing_writes_layer.h"
#include "support/memlet_fixture.h"
#include "memlets/inquiry.h"
#include "memlets/maintenance.h"
#include "memlet_file/memlet_file.h"

namespace gm::test {
namespace {

class FileFailureTest : public MemletFixture {
 protected:
  void SetUp() override {
    auto layer = std::make_unique<FailingWritesLayer>();
    faults = layer.get();
    run.use_layer(std::move(layer));
    run.open_memlets(three_memlets());
    // Remember what the message line shows at each key read.
    console().before_read = [this](ScriptedConsole& c) { lines.push_back(c.screen().text(24, 15, 52)); };
  }
  // The file as it is on the disk, read with writes working again.
  std::vector<std::string> records_on_disk() {
    faults->fail_with = 0;
    return run.records();
  }
  bool was_shown(std::string_view text) {
    for (const auto& l : lines)
      if (l == padded(std::string(text))) return true;
    return message_line() == padded(std::string(text));
  }

  FailingWritesLayer* faults = nullptr;
  std::vector<std::string> lines;
};

struct Failure {
  const char* name;
  int error;
};

void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }

class FailingWriteTest : public FileFailureTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(FailingWriteTest, FailedChangeKeepsTheOldVersionAndSaysSo) {
  console().type("8").press(keys::enter).press(keys::enter, 6).type("Changed").press(keys::f3);
  console().press(keys::enter);  // the key for the pause
  faults->fail_with = 0;
  // Writes fail only once the memlet has been read and edited.
  console().before_read = [this](ScriptedConsole& c) {
    lines.push_back(c.screen().text(24, 15, 52));
    if (c.keys_left() == 2) faults->fail_with = GetParam().error;
  };

  change_memlet(s());

  expect_all_keys_used();
  EXPECT_EQ(lines.back(), padded("ERROR - MEMLET NOT CHANGED, OLD ONE KEPT-HIT ENTER"));
  EXPECT_FALSE(was_shown("MEMLET RECORD HAS BEEN CHANGED"));
  EXPECT_EQ(records_on_disk(), file_of(three_memlets(), "000012"));
}

TEST_P(FailingWriteTest, FailedDeleteKeepsTheMemletAndSaysSo) {
  faults->fail_with = GetParam().error;
  console().type("8").press(keys::enter).type("Y").press(keys::enter);

  delete_memlet(s());

  expect_all_keys_used();
  EXPECT_EQ(lines.back(), padded("ERROR - MEMLET NOT DELETED, FILE ERROR-HIT ENTER"));
  EXPECT_FALSE(was_shown("MEMLET RECORD HAS BEEN DELETED"));
  EXPECT_NE(s().screen.message_text.str(), padded("MEMLET RECORD HAS BEEN DELETED"));
  EXPECT_EQ(number_on_screen(), "     8") << "the memlet stays on the screen";
  EXPECT_EQ(records_on_disk(), file_of(three_memlets(), "000012"));
}

TEST_P(FailingWriteTest, FailedControlRecordRewriteKeepsTheOldOne) {
  faults->fail_with = GetParam().error;
  s().memlet.current_memlet.load(memlet_bytes(three_memlets()[2]));
  s().memlet.last_memlet_number.assign("000013");
  console().type("k");

  update_control_record(s());

  expect_all_keys_used();
  EXPECT_EQ(screen().text(1, 1, 28), "ERROR WRITING CONTROL RECORD");
  EXPECT_EQ(records_on_disk()[0], control_record_bytes("000012"));
}

INSTANTIATE_TEST_SUITE_P(Errors, FailingWriteTest,
                         ::testing::Values(Failure{"DiskFull", ENOSPC}, Failure{"IoError", EIO}),
                         [](const auto& info) { return info.param.name; });

TEST_F(FileFailureTest, AddOnAFullDiskIsRefusedAsATakenNumber) {
  faults->fail_with = ENOSPC;
  console().type("0905MON2^^15^^New").press(keys::f3);
  add_memlet(s());
  expect_all_keys_used();
  EXPECT_EQ(message_line(), padded("MEMLET RECORD ALREADY EXISTS"));
  EXPECT_EQ(s().memlet.last_memlet_number.str(), "000012");
  EXPECT_EQ(records_on_disk(), file_of(three_memlets(), "000012"));
}

// The refused add leaves the record area as entered, under the refused
// number, as a refusal of a taken number does: back page steps down from it.
TEST_F(FileFailureTest, BackPageAfterAnAddRefusedOnAFullDiskStepsDownFromTheRefusedNumber) {
  faults->fail_with = ENOSPC;
  console().type("0905MON2^^15^^New").press(keys::f3);
  add_memlet(s());
  expect_all_keys_used();
  ASSERT_EQ(message_line(), padded("MEMLET RECORD ALREADY EXISTS"));
  faults->fail_with = 0;
  page_back(s());
  EXPECT_EQ(number_on_screen(), "    12");
  EXPECT_EQ(description_line(1), padded("Twelve", 50));
}

TEST_F(FileFailureTest, AddOnAFailingDiskSaysSoAndGivesTheNumberBack) {
  faults->fail_with = EIO;
  console().type("0905MON2^^15^^New").press(keys::f3).press(keys::enter);
  add_memlet(s());
  expect_all_keys_used();
  EXPECT_EQ(lines.back(), padded("ERROR - MEMLET NOT ADDED, FILE ERROR-HIT ENTER"));
  EXPECT_FALSE(was_shown("ADDED NEW MEMLET RECORD"));
  EXPECT_EQ(s().memlet.last_memlet_number.str(), "000012");
  EXPECT_EQ(records_on_disk(), file_of(three_memlets(), "000012"));
}

}  // namespace
}  // namespace gm::test
