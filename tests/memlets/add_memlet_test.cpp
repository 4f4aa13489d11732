/*
 * Runs add_memlet with keys queued beforehand on a scripted console, then compares the stored
 * records, the last-number counter and the screen. A test opens a file, may show a memlet so that
 * the add starts from a copy of it, queues the keys, and only then calls the add, which reads them
 * as it goes. An add that stores something moves the counter in the control record along with the
 * new memlet. One that is given up, left without a description or refused must leave both the file
 * and the counter as they were.
 */
#include <gtest/gtest.h>

#include "support/memlet_fixture.h"
#include "memlets/inquiry.h"
#include "memlets/maintenance.h"
#include "memlet_file/record_display.h"

namespace gm::test {
namespace {

// Typed into blank fields: hour, minute, day field, month, day, year, each
// filling its sub-field.
constexpr std::string_view typed_fields = "0905MON2^^15^^";

class AddMemletTest : public MemletFixture {
 protected:
  // Shows a memlet as an inquiry would, so that the next add copies it.
  void show(const char* number) {
    // The number is set first because it is the key that read_and_show_memlet looks up.
    s().memlet.current_memlet.memlet_number.assign(number);
    ASSERT_TRUE(read_and_show_memlet(s()).ok());
  }
  // Enter through every field of a shown memlet, F3 in the editor.
  void accept_all_fields() { console().press(keys::enter, 6).press(keys::f3); }
};

TEST_F(AddMemletTest, FirstAddTakesNumberOneAndRewritesTheControlRecord) {
  open_new_memlet_file();
  // Left-overs that a first add must not offer.
  s().memlet.description_buffer.assign("left over from somewhere else");
  console().type(typed_fields).type("Dentist").press(keys::f3);

  add_memlet(s());

  expect_all_keys_used();
  const auto recs = run.records();
  ASSERT_EQ(recs.size(), 2u);
  // Key 000000 comes first, then the counter, now 000001, in the six bytes from offset 6.
  EXPECT_EQ(recs[0], "000000000001" + std::string(14, ' ') + "001 ");
  EXPECT_EQ(recs[1], memlet_bytes({"000001", "09:05", "MON2", "^^15^^", "Dentist"}));
  EXPECT_EQ(s().memlet.last_memlet_number.str(), "000001");
  EXPECT_EQ(number_on_screen(), "     1");
  // The hour typed as 09 is shown with a blank for its leading zero, while the minute keeps its
  // own.
  EXPECT_EQ(fields_on_screen(), " 9|05|MON2|^^|15|^^");
  EXPECT_EQ(description_line(1), padded("Dentist", 50));
  EXPECT_EQ(message_line(), padded("ADDED NEW MEMLET RECORD"));
}

TEST_F(AddMemletTest, FirstAddOffersBlankFields) {
  open_new_memlet_file();
  // The record area is filled without showing the memlet, so these values must be neither offered
  // nor left behind after the Esc.
  s().memlet.current_memlet.load(memlet_bytes({"000044", "11:11", "SUN1", "111111", "old"}));
  std::string hour_offered;
  console().before_read = [&](ScriptedConsole& c) {
    // Only the first key read is captured: two characters of the hour and four of the weekday. Six
    // blanks are already a non-empty string, so later reads do not overwrite them.
    if (hour_offered.empty()) hour_offered = c.screen().text(8, 21, 2) + c.screen().text(8, 41, 4);
  };
  console().press(keys::esc);
  add_memlet(s());
  EXPECT_EQ(hour_offered, "      ");
  EXPECT_TRUE(s().memlet.current_memlet.time_hour.is_blank());
  EXPECT_TRUE(s().memlet.current_memlet.weekday.is_blank());
}

// The new number comes from the counter, not from the memlet copied: 3 is shown, the counter
// stands at 12, and the copy is stored as 13.
TEST_F(AddMemletTest, AddRightAfterAShownMemletStoresACopyUnderTheNextNumber) {
  run.open_memlets(three_memlets());
  show("000003");
  accept_all_fields();

  add_memlet(s());

  expect_all_keys_used();
  const auto recs = run.records();
  ASSERT_EQ(recs.size(), 5u);
  EXPECT_EQ(recs[0], control_record_bytes("000013"));
  EXPECT_EQ(recs[4], memlet_bytes({"000013", "09:05", "MON2", "^^15^^", "Three"}));
  EXPECT_EQ(number_on_screen(), "    13");
  EXPECT_EQ(message_line(), padded("ADDED NEW MEMLET RECORD"));
}

// The counter starts at 5 although memlet 12 exists, so the add takes the free number 6. Paging
// then goes on from 6 to 8, which shows that the position follows the added memlet and not memlet
// 12, shown before it.
TEST_F(AddMemletTest, ForwardPageAfterAnAddShowsTheNextHigherMemlet) {
  run.open_memlets(three_memlets(), "000005");
  show("000012");
  accept_all_fields();
  add_memlet(s());
  ASSERT_EQ(s().memlet.last_memlet_number.str(), "000006");
  page_forward(s());
  EXPECT_EQ(number_on_screen(), "     8");
  EXPECT_EQ(description_line(1), padded("Eight", 50));
}

// After the help the fields are typed again from the hour on. The number must still be 13: a
// restart that counted up once more would store 14.
TEST_F(AddMemletTest, HelpDuringTheAddKeepsTheNewNumber) {
  run.open_memlets(three_memlets());
  // F1 in the minute (no help file here: one key), then the time again.
  console().type("09").press(keys::f1).press(keys::esc).type(typed_fields).type("Helped").press(keys::f3);
  add_memlet(s());
  expect_all_keys_used();
  const auto recs = run.records();
  ASSERT_EQ(recs.size(), 5u);
  EXPECT_EQ(recs[4], memlet_bytes({"000013", "09:05", "MON2", "^^15^^", "Helped"}));
  EXPECT_EQ(recs[0], control_record_bytes("000013"));
}

TEST_F(AddMemletTest, NewNumberStandsInNormalVideoAndLineOneIsHighlightedForTheEditor) {
  // Ten characters and forty blanks fill the first 50-column line, so "Second line" starts exactly
  // at line two.
  const std::string two_lines = std::string("First line") + std::string(40, ' ') + "Second line";
  run.open_memlets({{"000004", "10:15", "", "0101^^", two_lines}});
  show("000004");
  std::string number_at_time, line1_at_editor, line2_at_editor;
  bool number_normal = false, line1_reverse = false, line2_normal = false;
  console().before_read = [&](ScriptedConsole& c) {
    if (c.key_reads() == 0) {
      number_at_time = c.screen().text(6, 48, 6);
      number_normal = c.screen().all_attr(6, 48, 6, Attribute::normal);
    }
    // accept_all_fields queues six Enters and one F3, so a single key left means the fields are
    // done and the editor is waiting.
    if (c.keys_left() == 1) {  // the editor's first key
      line1_at_editor = c.screen().text(13, 15, 50);
      line1_reverse = c.screen().all_attr(13, 15, 50, Attribute::reverse);
      line2_at_editor = c.screen().text(14, 15, 50);
      line2_normal = c.screen().all_attr(14, 15, 50, Attribute::normal);
    }
  };
  accept_all_fields();

  add_memlet(s());

  expect_all_keys_used();
  EXPECT_EQ(number_at_time, "     5");
  EXPECT_TRUE(number_normal);
  EXPECT_EQ(line1_at_editor, padded("First line", 50));
  EXPECT_TRUE(line1_reverse);
  EXPECT_EQ(line2_at_editor, padded("Second line", 50));
  EXPECT_TRUE(line2_normal);
  EXPECT_EQ(run.records()[2], memlet_bytes({"000005", "10:15", "", "0101^^", two_lines}));
}

struct GiveUpCase {
  const char* name;
  std::string typed;  // before the Esc
};

void PrintTo(const GiveUpCase& c, std::ostream* os) { *os << c.name; }

// AddMemletTest already derives from the gtest Test class, so only WithParamInterface is added;
// TestWithParam would bring in a second Test base.
class AddGivenUpTest : public AddMemletTest, public ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(AddGivenUpTest, EscGivesTheNumberBackAndStoresNothing) {
  run.open_memlets(three_memlets());
  console().type(GetParam().typed).press(keys::esc);

  add_memlet(s());

  expect_all_keys_used();
  EXPECT_EQ(s().memlet.last_memlet_number.str(), "000012");
  EXPECT_EQ(number_on_screen(), "    13") << "the number not used stays on the screen";
  EXPECT_EQ(run.records(), file_of(three_memlets(), "000012"));

  // The next add offers the same number.
  reopen();
  // With no memlet counted as shown, the add starts from blank fields, so the typed text is not
  // laid over an older description.
  s().memlet.memlet_shown = false;
  console().type(typed_fields).type("Again").press(keys::f3);
  add_memlet(s());
  const auto after = run.records();
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after[4].substr(0, 6), "000013");
  EXPECT_EQ(after[0], control_record_bytes("000013"));
}

// Each case is named after the field in which the Esc arrives. A full field moves on without
// Enter: "09" fills the hour, so the Esc falls in the minute, and all 14 characters lead into the
// description.
INSTANTIATE_TEST_SUITE_P(Fields, AddGivenUpTest,
                         ::testing::Values(GiveUpCase{"Hour", ""}, GiveUpCase{"Minute", "09"},
                                           GiveUpCase{"Day", "0905"}, GiveUpCase{"Month", "0905MON2"},
                                           GiveUpCase{"DayOfMonth", "0905MON2^^"},
                                           GiveUpCase{"Year", "0905MON2^^15"},
                                           GiveUpCase{"DescriptionAtOnce", "0905MON2^^15^^"},
                                           GiveUpCase{"DescriptionTyped", "0905MON2^^15^^abc"}),
                         [](const auto& info) { return info.param.name; });

// The earlier message must survive, since an add without a description ends silently instead of
// reporting success or a refusal.
TEST_F(AddMemletTest, EmptyDescriptionStoresNothingAndShowsNoMessage) {
  open_new_memlet_file();
  show_message(s(), "SOMETHING BEFORE");
  console().type(typed_fields).press(keys::f3);

  add_memlet(s());

  expect_all_keys_used();
  EXPECT_EQ(run.records(), (std::vector<std::string>{initial_control_record()}));
  EXPECT_EQ(s().memlet.last_memlet_number.str(), "000000");
  EXPECT_EQ(message_line(), padded("SOMETHING BEFORE"));
}

// No F3 is queued: six Enters lead into the editor, and F4 is the last key the add reads.
TEST_F(AddMemletTest, DescriptionBlankedWithF4StoresNothing) {
  run.open_memlets(three_memlets());
  show("000008");
  console().press(keys::enter, 6).press(keys::f4);
  add_memlet(s());
  expect_all_keys_used();
  EXPECT_EQ(run.records().size(), 4u);
  EXPECT_EQ(s().memlet.last_memlet_number.str(), "000012");
}

struct RefusedCase {
  const char* name;
  std::vector<MemletValues> memlets;
  const char* last;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class AddRefusedTest : public AddMemletTest, public ::testing::WithParamInterface<RefusedCase> {};

// A counter that was not given back would show in the second round. With the counter at 7, the add
// tries 8, which is taken; if it stayed at 8, the next add would find 9 free and store a memlet.
TEST_P(AddRefusedTest, TakenNumberIsRefusedAndGivenBack) {
  const RefusedCase& c = GetParam();
  run.open_memlets(c.memlets, c.last);
  // Two adds in a row: the counter must come back exactly, not drift.
  for (int i = 0; i < 2; ++i) {
    s().memlet.memlet_shown = false;
    console().type(typed_fields).type("Refused").press(keys::f3);
    add_memlet(s());
    expect_all_keys_used();
    EXPECT_EQ(message_line(), padded("MEMLET RECORD ALREADY EXISTS"));
    EXPECT_EQ(s().memlet.last_memlet_number.str(), c.last);
  }
  // Neither round may change the file, so the control record still holds the starting counter.
  EXPECT_EQ(run.records(), file_of(c.memlets, c.last));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddRefusedTest,
    ::testing::Values(
        // The next number wraps to 000000, the control record's own key.
        RefusedCase{"After999999", {{"000002", "", "", "0101^^", "two"}, {"999999", "", "", "0101^^", "x"}},
                    "999999"},
        // A control record behind the memlets.
        RefusedCase{"ControlRecordBehind", three_memlets(), "000007"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace gm::test
