/*
 * Checks what the display calls leave on the screen and in the run state. show_memlet takes its
 * data from the record area current_memlet, copies the description into description_buffer, padded
 * with spaces to 400 characters, and lays it out in eight lines of 50. read_and_show_memlet first
 * reads the memlet whose number is in that area, and changes the screen only if the read succeeds.
 */
#include "memlet_file/record_display.h"

#include <gtest/gtest.h>

#include "support/memlet_fixture.h"
#include "support/test_names.h"

namespace gm::test {
namespace {

class RecordDisplayTest : public MemletFixture {
 protected:
  // Loads the record area directly, so tests that use this need no open memlet file.
  void show(const MemletValues& m) {
    s().memlet.current_memlet.load(memlet_bytes(m));
    show_memlet(s());
  }
};

TEST_F(RecordDisplayTest, FieldsGoToTheirPlacesWithTheHourZeroSuppressed) {
  show({"000003", "09:05", "MON2", "^^15^^", "Call the bank"});
  EXPECT_EQ(fields_on_screen(), " 9|05|MON2|^^|15|^^");
  EXPECT_EQ(description_line(1), padded("Call the bank", 50));
  for (int k = 2; k <= 8; ++k) EXPECT_EQ(description_line(k), std::string(50, ' ')) << k;
  EXPECT_TRUE(screen().all_attr(8, 21, 45, Attribute::normal));
  for (int row = 13; row <= 20; ++row) EXPECT_TRUE(screen().all_attr(row, 15, 50, Attribute::normal));
  EXPECT_TRUE(s().memlet.memlet_shown);
  EXPECT_EQ(s().memlet.description_buffer.str(), padded("Call the bank", 400));
  // Behind the eighth description line.
  EXPECT_EQ(screen().cursor_row(), 20);
  // The lines start at column 15 and are 50 wide, so the next column is 15 + 50 = 65, on row 20,
  // the last of rows 13 to 20.
  EXPECT_EQ(screen().next_column(), 65);
}

TEST_F(RecordDisplayTest, ShorterMemletLeavesNoTraceOfThePreviousOne) {
  show({"000001", "12:30", "TUE^", "121287", std::string(120, 'w')});
  show({"000002", "", "", "^^^^^^", "x"});
  EXPECT_EQ(fields_on_screen(), "  |  |    |^^|^^|^^");
  EXPECT_EQ(description_line(1), padded("x", 50));
  EXPECT_EQ(description_line(2), std::string(50, ' '));
  EXPECT_EQ(description_line(3), std::string(50, ' '));
}

// Only leading zeros of the hour are blanked: 00 becomes two spaces while 10 keeps its zero. The
// minute keeps both digits, so 10:00 still shows 00.
TEST_F(RecordDisplayTest, MidnightHourShowsBlankAndMinuteAsStored) {
  show({"000001", "00:30", "", "010190", "x"});
  EXPECT_EQ(fields_on_screen().substr(0, 5), "  |30");
  show({"000001", "10:00", "", "010190", "x"});
  EXPECT_EQ(fields_on_screen().substr(0, 5), "10|00");
}

TEST_F(RecordDisplayTest, FullDescriptionFillsAllEightRows) {
  std::string text;
  // 50 is not a multiple of 26, so the eight rows start with different letters (a, y, w and so
  // on), and a swapped or repeated row would show.
  for (int i = 0; i < 400; ++i) text += static_cast<char>('a' + i % 26);
  show({"000001", "", "", "010190", text});
  for (int k = 1; k <= 8; ++k)
    EXPECT_EQ(description_line(k), text.substr(static_cast<std::size_t>(k - 1) * 50, 50)) << k;
  EXPECT_EQ(s().memlet.description_buffer.view().find(' '), std::string_view::npos);
}

TEST_F(RecordDisplayTest, FiftyOneCharactersSpillOneOntoTheSecondRow) {
  const std::string text = std::string(50, 'a') + "b";
  show({"000001", "", "", "010190", text});
  EXPECT_EQ(description_line(1), std::string(50, 'a'));
  EXPECT_EQ(description_line(2), padded("b", 50));
}

TEST_F(RecordDisplayTest, BlankAreaOfStartUpShowsSpacesEverywhere) {
  // Something shown before, then the blank area of start-up.
  show({"000001", "11:11", "SUN1", "111111", "old"});
  // The # characters would remain wherever show_memlet failed to overwrite the buffer, so the
  // blank check at the end covers all 400 positions.
  s().memlet.description_buffer.fill('#');
  s().memlet.current_memlet.fill(' ');
  show_memlet(s());
  EXPECT_EQ(fields_on_screen(), "  |  |    |  |  |  ");
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(description_line(k), std::string(50, ' '));
  EXPECT_TRUE(s().memlet.description_buffer.is_blank());
}

TEST_F(RecordDisplayTest, DescriptionLengthAbove400IsTakenAs400) {
  s().memlet.current_memlet.fill(' ');
  s().memlet.current_memlet.description.fill('d');
  // 999 is more than the description field holds; the copy must stop at 400 characters.
  s().memlet.current_memlet.description_length.assign("999");
  show_memlet(s());
  EXPECT_EQ(s().memlet.description_buffer.str(), std::string(400, 'd'));
}

struct NumberCase {
  const char* number;
  const char* shown;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
  *os << "number=" << ::testing::PrintToString(c.number)
      << ", " << "shown=" << ::testing::PrintToString(c.shown);
}

class NumberSuppressionTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberSuppressionTest, LeadingZerosBecomeSpaces) {
  TestRun run;
  // Puts six X where the number goes, row 6 from column 48, so that suppressed zeros must really
  // be written as spaces: 000105 has to cover all six columns, not just the last three.
  run.screen().feed("\x1b[6;48HXXXXXX");
  show_memlet_number(*run.state, GetParam().number);
  EXPECT_EQ(run.screen().text(6, 48, 6), GetParam().shown);
  EXPECT_TRUE(run.screen().all_attr(6, 48, 6, Attribute::normal));
  EXPECT_EQ(zero_suppressed_number(GetParam().number), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, NumberSuppressionTest,
                         ::testing::Values(NumberCase{"000105", "   105"}, NumberCase{"100000", "100000"},
                                           NumberCase{"000000", "      "}, NumberCase{"999999", "999999"},
                                           NumberCase{"000010", "    10"}, NumberCase{"      ", "      "}),
                         [](const auto& info) { return "Number" + name_part(info.param.number); });

TEST_F(RecordDisplayTest, ReadAndShowOfMissingNumberShowsNothingAndPreparesMessage) {
  run.open_memlets(three_memlets());
  s().memlet.current_memlet.memlet_number.assign("000008");
  ASSERT_TRUE(read_and_show_memlet(s()).ok());
  // Comparing the whole screen also catches a partial change, such as a cleared field or a message
  // shown too early.
  const std::string before = screen().dump();
  s().memlet.current_memlet.memlet_number.assign("000009");
  EXPECT_EQ(read_and_show_memlet(s()), status::not_found);
  EXPECT_EQ(screen().dump(), before);
  EXPECT_EQ(s().screen.message_text.str(), padded("MEMLET RECORD DOES NOT EXIST"));
}

TEST_F(RecordDisplayTest, ReadAndShowShowsTheStoredMemlet) {
  run.open_memlets(three_memlets());
  s().memlet.current_memlet.memlet_number.assign("000012");
  ASSERT_TRUE(read_and_show_memlet(s()).ok());
  EXPECT_EQ(fields_on_screen(), "23|59|FRI^|^^|13|^^");
  EXPECT_EQ(description_line(1), padded("Twelve", 50));
}

}  // namespace
}  // namespace gm::test
