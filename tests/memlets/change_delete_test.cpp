/*
 * Runs change_memlet and delete_memlet on a file of memlets 3, 8 and 12, with the keystrokes
 * scripted. A test opens the file, queues the keys, calls the action and then compares the stored
 * records, the screen and the message line. The keys must be queued before the call, since the
 * action reads them while it runs. Text that has to be seen during a read is caught by a
 * before_read hook. The state behind s() outlives an action, which lets some tests go on to paging
 * or adding.
 */
#include <gtest/gtest.h>

#include "support/memlet_fixture.h"
#include "memlets/inquiry.h"
#include "memlets/maintenance.h"

namespace gm::test {
namespace {

// The blanks fill each text to the 50 columns of a description line: 8 + 42 = 50, so "Line two"
// starts at offset 50 and "Line three" at offset 100.
const std::string three_lines = std::string("Line one") + std::string(42, ' ') + "Line two" +
                                std::string(42, ' ') + "Line three";

std::vector<MemletValues> memlets_with_long_eight() {
  auto m = three_memlets();
  m[1].description = three_lines;
  return m;
}

class ChangeMemletTest : public MemletFixture {};

TEST_F(ChangeMemletTest, ShorterDescriptionMakesAShorterRecordUnderTheSameNumber) {
  run.open_memlets(memlets_with_long_eight());
  // Number 8; Enter through time, day and date; in the editor Down to line 2
  // and F4 blanks lines 2 to 8.
  console().type("8").press(keys::enter).press(keys::enter, 6).press(keys::down).press(keys::f4);

  // F4 both blanks the text from the cursor on and ends the edit, so no F3 is queued.
  change_memlet(s());

  expect_all_keys_used();
  const auto recs = run.records();
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[2], memlet_bytes({"000008", "", "", "0101^^", "Line one"}));
  // Of the 37 bytes, 8 are the text "Line one"; the blanked lines take up no room in the record.
  EXPECT_EQ(recs[2].size(), 29u + 8u);
  EXPECT_EQ(recs[0], control_record_bytes("000012")) << "a change gives no number";
  EXPECT_EQ(message_line(), padded("MEMLET RECORD HAS BEEN CHANGED"));
  EXPECT_EQ(number_on_screen(), "     8");
  EXPECT_EQ(description_line(1), padded("Line one", 50));
  EXPECT_EQ(description_line(2), std::string(50, ' '));
}

// The X overwrites the first letter, which turns Eight into Xight, and F3 stores it. Showing 12
// next requires that the change leaves the position at memlet 8.
TEST_F(ChangeMemletTest, ForwardPageAfterAChangeShowsTheNextHigherMemlet) {
  run.open_memlets(three_memlets());
  console().type("8").press(keys::enter).press(keys::enter, 6).type("X").press(keys::f3);
  change_memlet(s());
  expect_all_keys_used();
  ASSERT_EQ(message_line(), padded("MEMLET RECORD HAS BEEN CHANGED"));
  page_forward(s());
  EXPECT_EQ(number_on_screen(), "    12");
  EXPECT_EQ(run.records()[2], memlet_bytes({"000008", "", "", "0101^^", "Xight"}));
}

TEST_F(ChangeMemletTest, MissingNumberIsReportedAndAskedAgain) {
  run.open_memlets(three_memlets());
  std::string message_at_second_entry;
  int reads = 0;
  console().before_read = [&](ScriptedConsole& c) {
    // The reads are 9, Enter and Esc, so the third one opens the second number entry. The hook
    // runs before the key is taken, while the report is still on the screen.
    if (++reads == 3) message_at_second_entry = c.screen().text(24, 15, 52);
  };
  console().type("9").press(keys::enter).press(keys::esc);
  change_memlet(s());
  expect_all_keys_used();
  EXPECT_EQ(message_at_second_entry, padded("MEMLET RECORD DOES NOT EXIST"));
  EXPECT_EQ(run.records(), file_of(three_memlets(), "000012"));
}

struct KeptCase {
  const char* name;
  std::vector<Key> keys;  // after the number
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class ChangeGivenUpTest : public ChangeMemletTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(ChangeGivenUpTest, FileKeepsTheOldVersion) {
  run.open_memlets(three_memlets());
  // Giving up must leave the message line as it was, so a known text is put there first.
  show_message(s(), "BEFORE");
  console().type("3").press(keys::enter);
  for (Key k : GetParam().keys) console().press(k);
  change_memlet(s());
  expect_all_keys_used();
  EXPECT_EQ(run.records(), file_of(three_memlets(), "000012"));
  EXPECT_EQ(message_line(), padded("BEFORE"));
}

const Key enter = keys::enter;
// The count of Enters picks the field that gets the Esc: none stops in the hour, two in the day,
// five in the year, and six lead into the editor. The typed 1 and Q check that an entry already
// altered is dropped too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeGivenUpTest,
    ::testing::Values(KeptCase{"EscInHour", {keys::esc}},
                      KeptCase{"EscInDay", {Key::character('1'), enter, enter, keys::esc}},
                      KeptCase{"EscInYear", {enter, enter, enter, enter, enter, keys::esc}},
                      KeptCase{"EscInEditor", {enter, enter, enter, enter, enter, enter, Key::character('Q'),
                                               keys::esc}},
                      // F4 at the first position blanks the whole description.
                      KeptCase{"EmptyDescription", {enter, enter, enter, enter, enter, enter, keys::f4}}),
    [](const auto& info) { return info.param.name; });

struct ReplyCase {
  const char* name;
  Key reply;
  bool deleted;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class DeleteMemletTest : public MemletFixture, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(DeleteMemletTest, OnlyYOrLowerYAtTheQuestionDeletes) {
  const ReplyCase& c = GetParam();
  run.open_memlets(three_memlets());
  // A Y left over from an earlier pause must not count.
  s().screen.reply_char[0] = 'Y';
  std::string question;
  console().before_read = [&](ScriptedConsole& con) {
    // One key left means that the reply is about to be read, so the question is on the screen at
    // that moment.
    if (con.keys_left() == 1) question = con.screen().text(24, 15, 52);
  };
  console().type("8").press(keys::enter).press(c.reply);

  delete_memlet(s());

  expect_all_keys_used();
  EXPECT_EQ(question, padded("***  CONFIRM DELETE REQUEST (Y/N)"));
  const auto recs = run.records();
  if (c.deleted) {
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[2].substr(0, 6), "000012");
    EXPECT_EQ(s().screen.message_text.str(), padded("MEMLET RECORD HAS BEEN DELETED"));
    // A fresh main screen: empty fields, the message on its message line.
    EXPECT_EQ(s().screen.current_screen, '1');
    EXPECT_EQ(number_on_screen(), "      ");
    EXPECT_EQ(description_line(1), std::string(50, ' '));
    EXPECT_EQ(message_line(), padded("MEMLET RECORD HAS BEEN DELETED"));
    // The record area still holds the deleted memlet, for the next add.
    EXPECT_EQ(s().memlet.current_memlet.record(34), memlet_bytes(three_memlets()[1]));
  } else {
    EXPECT_EQ(recs, file_of(three_memlets(), "000012"));
    EXPECT_EQ(message_line(), padded("****      DELETE REQUEST IGNORED  ****"));
    EXPECT_EQ(number_on_screen(), "     8");
    EXPECT_EQ(description_line(1), padded("Eight", 50));
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, DeleteMemletTest,
                         ::testing::Values(ReplyCase{"UpperY", Key::character('Y'), true},
                                           ReplyCase{"LowerY", Key::character('y'), true},
                                           ReplyCase{"N", Key::character('N'), false},
                                           ReplyCase{"Enter", keys::enter, false},
                                           ReplyCase{"Esc", keys::esc, false},
                                           ReplyCase{"F3", keys::f3, false},
                                           // F1 at the question is an answer, not a call for help.
                                           ReplyCase{"F1", keys::f1, false},
                                           ReplyCase{"OtherLetter", Key::character('j'), false}),
                         [](const auto& info) { return info.param.name; });

class DeleteThenPageTest : public MemletFixture {};

// The delete blanks the number on the screen, and paging from a blank number would show 3. Getting
// 12 shows that the place of the deleted 8 is kept.
TEST_F(DeleteThenPageTest, ForwardPageAfterADeleteShowsTheFollowingMemlet) {
  run.open_memlets(three_memlets());
  console().type("8").press(keys::enter).type("y");
  delete_memlet(s());
  page_forward(s());
  EXPECT_EQ(number_on_screen(), "    12");
}

TEST_F(DeleteThenPageTest, ConfirmationIsReadBehindTheMessageLine) {
  run.open_memlets(three_memlets());
  int row = 0, column = 0;
  console().before_read = [&](ScriptedConsole& c) {
    if (c.keys_left() == 1) {
      row = c.screen().next_row();
      column = c.screen().next_column();
    }
  };
  console().type("8").press(keys::enter).type("N");
  delete_memlet(s());
  expect_all_keys_used();
  EXPECT_EQ(row, 25);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(screen().text(25, 1, 1), "N") << "the reply is echoed where it was read";
}

TEST_F(DeleteThenPageTest, AddAfterAConfirmedDeleteOffersTheDeletedMemlet) {
  run.open_memlets(three_memlets());
  console().type("12").press(keys::enter).type("Y");
  delete_memlet(s());
  expect_all_keys_used();
  ASSERT_EQ(number_on_screen(), "      ");
  // The screen is blank, but the record area still holds memlet 12 and the add offers its fields.
  // Six Enters accept them and F3 stores the text.
  console().press(keys::enter, 6).press(keys::f3);
  add_memlet(s());
  expect_all_keys_used();
  const auto recs = run.records();
  ASSERT_EQ(recs.size(), 4u);
  // The copy gets 13, one above the last number given, even though 12 is free again; the control
  // record moves on to 13 with it.
  EXPECT_EQ(recs[3], memlet_bytes({"000013", "23:59", "FRI^", "^^13^^", "Twelve"}));
  EXPECT_EQ(recs[0], control_record_bytes("000013"));
}

// Memlet 7 is missing and 8 is the next higher, but a delete takes only the exact number: it asks
// again, and the 3 typed then is the one deleted.
TEST_F(DeleteThenPageTest, MissingNumberIsReportedThenTheRightOneDeleted) {
  run.open_memlets(three_memlets());
  console().type("7").press(keys::enter).type("3").press(keys::enter).type("Y");
  delete_memlet(s());
  expect_all_keys_used();
  const auto recs = run.records();
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[1].substr(0, 6), "000008");
}

}  // namespace
}  // namespace gm::test
