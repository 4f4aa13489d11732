/*
 * Checks which memlet inquire_memlet, page_forward and page_back bring to the screen, and what
 * message appears when there is none. The place reached by one call is kept in the state and is
 * where the next one starts, so the steps within a test depend on their order. EmptyFileTest and
 * FirstMemletTest reuse the helpers of InquiryTest but open a file of their own.
 */
#include "memlets/inquiry.h"

#include <gtest/gtest.h>

#include "support/memlet_fixture.h"
#include "memlets/maintenance.h"

namespace gm::test {
namespace {

// Memlets 3, 8 and 12; each description names its memlet.
class InquiryTest : public MemletFixture {
 protected:
  void SetUp() override { run.open_memlets(three_memlets()); }

  // With Esc as the end key the typed number stays in its field and no memlet is looked up.
  void inquire(std::string_view typed, Key end = keys::enter) {
    console().type(typed).press(end);
    inquire_memlet(s());
    expect_all_keys_used();
  }
  // The memlet on the screen, by number and description; the message line is
  // checked apart.
  void expect_shown(const char* number, const char* description) {
    EXPECT_EQ(zero_suppressed_number(number), number_on_screen()) << screen().dump();
    EXPECT_EQ(description_line(1), padded(description, 50));
  }
  void expect_message(std::string_view text) { EXPECT_EQ(message_line(), padded(std::string(text))); }

  // Blanks the leading zeros as the screen does: "000012" becomes four blanks and 12, while the
  // last zero of "000010" stays because the loop stops at the 1.
  static std::string zero_suppressed_number(std::string_view n) {
    std::string out(n);
    for (char& ch : out) {
      if (ch != '0') break;
      ch = ' ';
    }
    return out;
  }
};

TEST_F(InquiryTest, ShowsTheNumberOrTheNextHigherOne) {
  inquire("8");
  expect_shown("000008", "Eight");
  EXPECT_EQ(fields_on_screen(), "  |  |    |01|01|^^");
  inquire("5");
  expect_shown("000008", "Eight");
  inquire("13");
  expect_message("NO RECORD FOUND");
  EXPECT_EQ(description_line(1), padded("Eight", 50)) << "the memlet shown before stays";
  // 13 was not found, yet paging goes on from there and not from the 8 still shown, which would
  // give 12.
  page_forward(s());
  expect_message("MEMLET FILE AT END");
}

TEST_F(InquiryTest, BackPageStepsDownToTheNextLowerMemlet) {
  inquire("8");
  page_back(s());
  expect_shown("000003", "Three");
  // 2 and 1 fail; the start not less than 000001 finds 3 again.
  page_back(s());
  expect_shown("000003", "Three");
  page_forward(s());
  expect_shown("000008", "Eight");
}

TEST_F(InquiryTest, ForwardPageStaysAtEndAndBackPageStillWorks) {
  inquire("12");
  expect_shown("000012", "Twelve");
  for (int i = 0; i < 3; ++i) {
    // A fresh X in each round proves that the message is written again and not just left over.
    show_message(s(), "X");
    page_forward(s());
    expect_message("MEMLET FILE AT END");
    expect_shown("000012", "Twelve");
  }
  page_back(s());
  expect_shown("000008", "Eight");
}

TEST_F(InquiryTest, ForwardPageRightAfterStartUpShowsTheLowestMemlet) {
  page_forward(s());
  expect_shown("000003", "Three");
  page_forward(s());
  expect_shown("000008", "Eight");
}

TEST_F(InquiryTest, BackPageRightAfterStartUpCountsTheBlankNumberAsZero) {
  page_back(s());
  expect_shown("000003", "Three");
}

// The control record is the first in the file, so a search from a blank number must pass over it
// to memlet 3.
TEST_F(InquiryTest, InquiryWithEnterOnTheBlankNumberNeverShowsTheControlRecord) {
  inquire("");
  expect_shown("000003", "Three");
  EXPECT_EQ(s().memlet.current_memlet.memlet_number.str(), "000003");
}

TEST_F(InquiryTest, BackPageStepsDownFromANumberLeftWithEsc) {
  inquire("10", keys::esc);
  EXPECT_EQ(number_on_screen(), "    10");
  page_back(s());
  expect_shown("000008", "Eight");
}

TEST_F(InquiryTest, BackPageFromAMissingNumberThatDoesNotExist) {
  // A number entry that named no memlet (as change leaves it) also counts.
  console().type("11").press(keys::enter).press(keys::esc);
  change_memlet(s());
  page_back(s());
  expect_shown("000008", "Eight");
}

// Paging starts from the 8 that was found; from the typed 4 it would show 8 again.
TEST_F(InquiryTest, ForwardPageAfterInquiryShowsTheNext) {
  inquire("4");
  expect_shown("000008", "Eight");
  page_forward(s());
  expect_shown("000012", "Twelve");
}

class EmptyFileTest : public InquiryTest {
 protected:
  void SetUp() override { run.open_memlets({}); }
};

TEST_F(EmptyFileTest, NothingToShow) {
  inquire("");
  expect_message("NO RECORD FOUND");
  show_message(s(), "X");
  page_back(s());
  expect_message("NO RECORD FOUND");
  page_forward(s());
  expect_message("MEMLET FILE AT END");
  EXPECT_EQ(number_on_screen(), "      ");
}

class FirstMemletTest : public InquiryTest {
 protected:
  void SetUp() override {
    run.open_memlets({{"000001", "", "", "0101^^", "One"}, {"000005", "", "", "0101^^", "Five"}});
  }
};

// No memlet lies below 1, so the back page must stay there and not reach the control record.
TEST_F(FirstMemletTest, BackPageFromOneShowsOneAgain) {
  inquire("1");
  page_back(s());
  expect_shown("000001", "One");
  page_forward(s());
  expect_shown("000005", "Five");
}

}  // namespace
}  // namespace gm::test
