/*
 * Makes the purge of old memlets fail in several ways and checks which records remain, which
 * messages were shown and where the walk stopped. The fixture holds three memlets, two of them
 * old, and a scripted console whose keys have to be queued before the purge runs. A hook on the
 * console copies the message line before a read, and the tests count those copies afterwards. Some
 * tests run the whole of purge_memlets; others set the dates, the position and the end-of-file
 * flag by hand and call purge_walk alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "memlet_file/memlet_file.h"
#include "purge/purge.h"
#include "support/test_run.h"

namespace gm::test {
namespace {

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

class PurgeFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before the read, so a message is recorded even if it is cleared once the key arrives.
    // A message still standing at a second read is recorded twice, so the counts are of reads, not
    // of messages written.
    run.console.before_read = [this](ScriptedConsole& c) {
      messages.push_back(trimmed(c.screen().text(24, 15, 52)));
    };
    memlets = {{"000001", "", "", "010186", "old one"},
               {"000002", "", "", "020286", "old two"},
               {"000003", "", "", "010188", "still to come"}};
  }

  // The file opened for reading only: every delete fails, and not with an
  // invalid key.
  void open_read_only() {
    run.open_memlets(memlets);
    RunState& s = *run.state;
    s.memlet.memlet_file.close();
    ASSERT_TRUE(s.memlet.memlet_file.open_input("MEMLETS.DAT", memlet_key_length).ok());
    std::string control;
    // Shows that reading still works after the reopening, which leaves the deletes as the part
    // that fails.
    ASSERT_TRUE(s.memlet.memlet_file.read(control_record_key, control).ok());
  }

  int count_message(std::string_view text) const {
    return static_cast<int>(std::count(messages.begin(), messages.end(), std::string(text)));
  }

  TestRun run;
  std::vector<MemletValues> memlets;
  std::vector<std::string> messages;
};

TEST_F(PurgeFailure, RefusedDeleteStopsTheWalkWithAMessageAndLosesNothing) {
  open_read_only();
  run.console.press(keys::enter).press(keys::enter);  // the date, the pause
  purge_memlets(*run.state);
  EXPECT_EQ(count_message(purge_stopped_on_delete), 1) << "the second old memlet is not tried";
  EXPECT_EQ(count_message(error_deleting_memlet), 0);
  // The number is back at zeros here, while purge_walk alone leaves it on the memlet it could not
  // delete.
  EXPECT_EQ(run.state->memlet.current_memlet.memlet_number.str(), "000000");
  std::vector<std::string> expected{control_record_bytes("000003")};
  for (const auto& m : memlets) expected.push_back(memlet_bytes(m));
  EXPECT_EQ(run.records(), expected);
}

// The memlet file's name given to another file while the program runs (a
// backup restored over it): the purge deletes nothing under the name and
// says so, and so does the next one, which stops at its first delete.
TEST_F(PurgeFailure, AFileWhoseNameWasGivenAwayIsNotPurgedAndSaysSo) {
  run.open_memlets(memlets);
  std::filesystem::rename("MEMLETS.DAT", "MEMLETS.BAK");
  // The name now belongs to a new file with the same bytes, so the contents cannot give the
  // exchange away.
  std::filesystem::copy_file("MEMLETS.BAK", "MEMLETS.DAT");
  for (int purge = 0; purge < 2; ++purge) {
    run.console.type("010188").press(keys::enter);  // the date, the pause
    purge_memlets(*run.state);
    // Both the date and the pause must have been taken, or a leftover key would feed the next
    // round.
    EXPECT_EQ(run.console.keys_left(), 0u);
  }
  EXPECT_EQ(count_message(file_replaced_message), 2);
  EXPECT_EQ(count_message(purge_not_committed), 0);
  EXPECT_EQ(count_message(purge_stopped_on_delete), 0);
  std::vector<std::string> expected{control_record_bytes("000003")};
  for (const auto& m : memlets) expected.push_back(memlet_bytes(m));
  EXPECT_EQ(run.records(), expected);
}

TEST_F(PurgeFailure, WalkReportsHowItEnded) {
  open_read_only();
  RunState& s = *run.state;
  s.purge.purge_date.assign("061587");
  // The bound is written year first and lies one day after the purge date: 061587 gives 870616. In
  // that order 860101 and 860202 sort below it and 880101 above.
  s.purge.purge_bound.assign("870616");
  s.memlet.current_memlet.memlet_number.assign("000000");
  // Starting above "000000" passes over the control record, so the walk begins at 000001.
  ASSERT_TRUE(start_memlet_greater(s).ok());
  s.memlet.end_of_file_flag = 'N';
  run.console.press(keys::enter);
  EXPECT_EQ(purge_walk(s), PurgeWalkEnd::delete_failed);
  EXPECT_EQ(s.memlet.current_memlet.memlet_number.str(), "000001");
}

TEST_F(PurgeFailure, ReadOnAClosedFileEndsTheWalkAtOnce) {
  run.open_memlets(memlets);
  RunState& s = *run.state;
  s.purge.purge_date.assign("061587");
  s.purge.purge_bound.assign("870616");
  s.memlet.memlet_file.close();
  s.memlet.end_of_file_flag = 'N';
  run.console.press(keys::enter);
  EXPECT_EQ(purge_walk(s), PurgeWalkEnd::read_failed);
  EXPECT_EQ(count_message(purge_stopped_on_read), 1);
  // The flag stays 'N' because a failed read must not pass for a normal end of the file.
  EXPECT_EQ(s.memlet.end_of_file_flag, 'N');
}

TEST_F(PurgeFailure, WalkThatStartsOnTheControlRecordLeavesIt) {
  run.open_memlets(memlets);
  RunState& s = *run.state;
  s.purge.purge_date.assign("061587");
  s.purge.purge_bound.assign("870616");
  // Blanks sort below '0', so a start at not less than six blanks finds "000000" first.
  s.memlet.current_memlet.memlet_number.assign(std::string(6, ' '));
  ASSERT_TRUE(start_memlet_not_less(s).ok());  // at "000000", whose date parts are blank
  s.memlet.end_of_file_flag = 'N';
  EXPECT_EQ(purge_walk(s), PurgeWalkEnd::end_of_file);
  EXPECT_EQ(run.records(), (std::vector<std::string>{control_record_bytes("000003"), memlet_bytes(memlets[2])}));
}

}  // namespace
}  // namespace gm::test
