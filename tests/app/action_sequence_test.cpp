// What one action leaves behind is where the next one starts: the record
// area, the description, the counter and the memlet file's place. Each test
// drives actions one after the other through the action field, as a user
// would, and looks at what the next one shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/main_screen.h"
#include "support/memlet_fixture.h"
#include "ui/terminal.h"

namespace gm::test {
namespace {

class ActionSequenceTest : public MemletFixture {
 protected:
  void SetUp() override { run.clock.date = {1986, 1, 1}; }

  void open(const std::vector<MemletValues>& memlets, std::string_view last = "") {
    run.open_memlets(memlets, last);
    set_message(s(), banner_text);
    paint_main_screen(s());
  }
  // One action: its letter and the keys it takes, every one of them used.
  void act(std::string_view letter, const std::function<void()>& keys = [] {}) {
    console().type(letter);
    keys();
    dispatch_action(s());
    EXPECT_EQ(console().keys_left(), 0u) << "after " << letter << "\n" << screen().dump();
  }
  void number_then_enter(std::string_view typed) { console().type(typed).press(keys::enter); }
  // Enter through hour, minute, day field, month, day and year; F3 in the editor.
  void keep_all_fields() { console().press(keys::enter, 6).press(keys::f3); }

  void expect_shown(std::string_view number, std::string_view fields, std::string_view description) {
    EXPECT_EQ(number_on_screen(), number) << screen().dump();
    EXPECT_EQ(fields_on_screen(), fields) << screen().dump();
    EXPECT_EQ(description_line(1), padded(std::string(description), 50)) << screen().dump();
  }
  void expect_message(std::string_view text) { EXPECT_EQ(message_line(), padded(std::string(text))); }
};

// Memlet 12 as the screen shows it.
constexpr std::string_view twelve_fields = "23|59|FRI^|^^|13|^^";
constexpr std::string_view three_fields = " 9|05|MON2|^^|15|^^";
constexpr std::string_view eight_fields = "  |  |    |01|01|^^";

TEST_F(ActionSequenceTest, AnAddRefusedForATakenNumberLeavesThePlaceAndTheNumberItTried) {
  // The counter lags behind the memlets: the next add computes 8, which is taken.
  open(three_memlets(), "000007");
  act("I", [&] { number_then_enter("12"); });
  act("A", [&] { keep_all_fields(); });
  expect_message("MEMLET RECORD ALREADY EXISTS");
  expect_shown("     8", twelve_fields, "Twelve");

  // The refused write did not move the place: 12 was read last.
  act("F");
  expect_message("MEMLET FILE AT END");
  // Back page steps down from the number the add tried.
  act("B");
  expect_shown("     3", three_fields, "Three");

  // The next add offers 8 again, and the values as entered.
  act("A", [&] { keep_all_fields(); });
  expect_message("MEMLET RECORD ALREADY EXISTS");
  EXPECT_EQ(s().memlet.last_memlet_number.str(), "000007");
  EXPECT_EQ(run.records(), file_of(three_memlets(), "000007"));
}

// An add or a change left in the day field: the time typed stays on the
// screen, nothing is stored, and paging goes on from the memlet read last.
struct GivenUpCase {
  const char* name;
  const char* start;      // the number read before the action ("" for none)
  const char* action;
  const char* number;     // typed into the change's number entry ("" for an add)
  const char* number_shown;
  const char* fields_shown;
  const char* first_page;
  const char* first_number;
  const char* second_page;
  const char* second_number;
};

class GivenUpTest : public ActionSequenceTest, public ::testing::WithParamInterface<GivenUpCase> {};

TEST_P(GivenUpTest, TheTimeTypedStaysAndPagingGoesOnFromTheMemletReadLast) {
  const GivenUpCase& c = GetParam();
  open(three_memlets());
  if (*c.start) act("I", [&] { number_then_enter(c.start); });
  act(c.action, [&] {
    if (*c.number) number_then_enter(c.number);
    console().type("1111").press(keys::esc);
  });
  EXPECT_EQ(number_on_screen(), c.number_shown) << "the number not used stays on the screen";
  EXPECT_EQ(fields_on_screen(), c.fields_shown);
  const auto shown = [&](std::string_view number) {
    if (number == "     3") return std::pair{three_fields, std::string_view("Three")};
    if (number == "     8") return std::pair{eight_fields, std::string_view("Eight")};
    return std::pair{twelve_fields, std::string_view("Twelve")};
  };
  act(c.first_page);
  expect_shown(c.first_number, shown(c.first_number).first, shown(c.first_number).second);
  act(c.second_page);
  expect_shown(c.second_number, shown(c.second_number).first, shown(c.second_number).second);
  // records() closes the file, so it comes last.
  EXPECT_EQ(run.records(), file_of(three_memlets(), "000012"));
}

INSTANTIATE_TEST_SUITE_P(
    Actions, GivenUpTest,
    ::testing::Values(GivenUpCase{"Add", "12", "A", "", "    13", "11|11|FRI^|^^|13|^^", "B", "     8", "F", "    12"},
                      GivenUpCase{"Change", "", "C", "3", "     3", "11|11|MON2|^^|15|^^", "F", "     8", "B", "     3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionSequenceTest, HelpInTheDayFieldOfAChangeShowsTheTimeAsTyped) {
  open(three_memlets());
  std::string after_help;
  console().before_read = [&](ScriptedConsole&) {
    if (console().keys_left() == 1) after_help = fields_on_screen() + "|" + description_line(1);
  };
  // No help file: the viewer says so and waits for one key.
  act("C", [&] {
    number_then_enter("3");
    console().type("1010").press(keys::f1).press(keys::enter).press(keys::esc);
  });
  EXPECT_EQ(after_help, "10|10|MON2|^^|15|^^|" + padded("Three", 50));
  EXPECT_EQ(run.records(), file_of(three_memlets(), "000012"));
}

TEST_F(ActionSequenceTest, AChangeStoredIsWhatTheNextAddCopies) {
  open(three_memlets());
  act("C", [&] {
    number_then_enter("8");
    console().type("1130").press(keys::enter, 4).type("Eight too").press(keys::f3);
  });
  expect_message("MEMLET RECORD HAS BEEN CHANGED");
  act("A", [&] { keep_all_fields(); });
  expect_message("ADDED NEW MEMLET RECORD");
  expect_shown("    13", "11|30|    |01|01|^^", "Eight too");
  const auto recs = run.records();
  ASSERT_EQ(recs.size(), 5u);
  EXPECT_EQ(recs[2], memlet_bytes({"000008", "11:30", "", "0101^^", "Eight too"}));
  EXPECT_EQ(recs[4], memlet_bytes({"000013", "11:30", "", "0101^^", "Eight too"}));
}

TEST_F(ActionSequenceTest, AConfirmedDeleteLeavesItsNumberForBackAndForwardPage) {
  open(three_memlets());
  act("D", [&] {
    number_then_enter("8");
    console().type("Y");
  });
  expect_message("MEMLET RECORD HAS BEEN DELETED");
  expect_shown("      ", "  |  |    |  |  |  ", "");
  act("B");
  expect_shown("     3", three_fields, "Three");
  act("F");
  expect_shown("    12", twelve_fields, "Twelve");
}

TEST_F(ActionSequenceTest, AfterAListingTheNumberEntryWaitsForANumberAndForwardPageStartsAtTheLowest) {
  open(three_memlets());
  act("I", [&] { number_then_enter("8"); });
  // Today on the printer: no pauses.
  act("L", [&] { console().press(keys::enter, 2).type("P"); });
  expect_message(banner_text);
  std::vector<std::string> number_field;
  console().before_read = [&](ScriptedConsole& c) { number_field.push_back(c.screen().text(6, 48, 6)); };
  // Esc cannot leave the entry while it holds 000000.
  act("C", [&] {
    console().press(keys::esc);
    number_then_enter("12");
    console().press(keys::esc);
  });
  ASSERT_GE(number_field.size(), 3u);
  EXPECT_EQ(number_field[1], "      ");
  EXPECT_EQ(number_field[2], "      ") << "Esc on 000000 starts the entry again";
  expect_shown("    12", twelve_fields, "Twelve");
  console().before_read = nullptr;

  act("L", [&] { console().press(keys::enter, 2).type("P"); });
  act("F");
  expect_shown("     3", three_fields, "Three");
}

TEST_F(ActionSequenceTest, AnAddAfterAListingCopiesTheLastMemletWalkedAndTheLastDescriptionListed) {
  open(three_memlets());
  act("I", [&] { number_then_enter("3"); });
  // 01/01/86 lists memlet 8 alone; the walk reads 3, 8 and 12.
  act("L", [&] { console().press(keys::enter, 2).type("P"); });
  act("A", [&] { keep_all_fields(); });
  expect_message("ADDED NEW MEMLET RECORD");
  expect_shown("    13", twelve_fields, "Eight");
}

class LeftAtOnceTest : public ActionSequenceTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LeftAtOnceTest, AListingOrPurgeLeftAtOnceKeepsThePlace) {
  open(three_memlets());
  act("I", [&] { number_then_enter("8"); });
  act(GetParam(), [&] { console().press(keys::esc); });
  expect_message(banner_text);
  act("F");
  expect_shown("    12", twelve_fields, "Twelve");
}

INSTANTIATE_TEST_SUITE_P(Actions, LeftAtOnceTest, ::testing::Values("L", "P"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(ActionSequenceTest, APurgeLeavesTheLowestRemainingNextAndTheAddCountingOn) {
  const std::vector<MemletValues> memlets = {{"000003", "07:00", "", "010186", "Old"},
                                             {"000008", "", "", "0101^^", "Yearly"},
                                             {"000012", "23:59", "FRI^", "^^13^^", "Friday"}};
  open(memlets, "000020");
  act("I", [&] { number_then_enter("3"); });
  act("P", [&] { console().type("063087"); });
  expect_message(banner_text);
  expect_shown("      ", "  |  |    |  |  |  ", "");
  // The add takes the last memlet the walk read and the description shown last.
  act("A", [&] { keep_all_fields(); });
  expect_message("ADDED NEW MEMLET RECORD");
  expect_shown("    21", twelve_fields, "Old");
  act("P", [&] { console().type("063087"); });
  act("F");
  expect_shown("     8", eight_fields, "Yearly");
  const auto recs = run.records();
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[0], control_record_bytes("000021"));
}

}  // namespace
}  // namespace gm::test
