/*
 * Drives the request screen with scripted keys and checks what it shows, which dates it takes and
 * where the report goes. Each test queues its keys first and then calls list(), which reads them
 * until the main screen is back. A snapshot is kept at each key read, so reads[n] is the screen
 * after n keys have been taken, and reads[0] the one before the first key. The days really
 * selected are read from the keys in the work file. Where a test leaves the clock alone, today is
 * January 1, 1986.
 */
#include "listing/listing_request.h"

#include <gtest/gtest.h>

#include "listing/list_things_to_do.h"
#include "support/listing_fixture.h"
#include "ui/terminal.h"
#include "support/test_names.h"

namespace gm::test {
namespace {

// Messages are compared over the full 52 columns, so the tail of a longer message left on the line
// makes a test fail. Text longer than 52 characters would be cut here.
std::string padded(std::string_view text) {
  std::string out(text);
  out.resize(52, ' ');
  return out;
}

// The one memlet matches every date, so the work file gets one record for each day listed, and its
// key names that day. Recording has to start before list() runs, or the read indexes used below
// would not hold.
struct RequestRun : ListingTestRun {
  RequestRun() {
    open_memlets({{"000001", "", "", "^^^^^^", "EVERY DAY"}});
    record_reads();
  }
  // Leaves whatever field the keys end in: Esc there, and Esc again in the
  // start date of a request started over.
  void leave() { console.press(keys::esc).press(keys::esc); }
};

TEST(ListingRequest, PaintsTheRequestScreenWithTodayAndABlankEndDate) {
  RequestRun r;
  r.clock.date = {1987, 6, 15};
  r.leave();
  r.list();
  ASSERT_FALSE(r.reads.empty());
  const auto& shot = r.reads[0];
  // The frame takes columns 14 to 65: a corner byte, 50 line bytes and another corner byte.
  EXPECT_EQ(shot.text(8, 14, 52), "\xC9" + std::string(50, '\xCD') + "\xBB");
  EXPECT_EQ(shot.text(19, 14, 52), "\xC8" + std::string(50, '\xCD') + "\xBC");
  // Each string is the 50 columns from 15 to 64. The start date stands at offset 21, which is
  // column 15 + 21 = 36, and the end date at offset 40, which is column 55. The cursor checks in
  // the other tests rely on these two columns.
  const char* inside[] = {
      "     PRODUCE LISTING OF THINGS TO DO BY DAY       ",
      "   You are being prompted for a range of dates.   ",
      " If you only want to print todays list of things  ",
      "  to do, simply hit enter 2 times. Otherwise      ",
      "  enter range of dates to print. Also, select     ",
      "  whether you want output to go to the screen or  ",
      "               printer.                           ",
      "------------------------------------------------- ",
      "   ENTER START DATE: 061587   END DATE:           ",
      "       <P>RINTER OR <S>CREEN:                     ",
  };
  for (int row = 9; row <= 18; ++row) {
    EXPECT_EQ(shot.text(row, 14, 1), "\xBA") << row;
    EXPECT_EQ(shot.text(row, 15, 50), inside[row - 9]) << row;
    EXPECT_EQ(shot.text(row, 65, 1), "\xBA") << row;
  }
  EXPECT_EQ(shot.text(17, 36, 6), "061587");
  EXPECT_EQ(shot.text(17, 55, 6), "      ");
  EXPECT_EQ(shot.row(24), std::string(80, ' ')) << "the message line is not shown";
  EXPECT_EQ(shot.cursor_row, 17);
  EXPECT_EQ(shot.cursor_column, 36);
  EXPECT_EQ(r.state->screen.current_screen, '1') << "Esc in the start date gives the main screen back";
}

TEST(ListingRequest, ThreeEntersListTodayOnTheScreen) {
  RequestRun r;
  // A choice of 0 stands for Enter, which takes the S already shown in the field.
  r.request("", "", 0);
  r.list();
  EXPECT_EQ(r.work_keys(), (std::vector<std::string>{work_key("860101", "", "000001")}));
  EXPECT_EQ(r.state->listing.output_choice, 'S');
  EXPECT_TRUE(r.printer.lines.empty());
  // The printer is opened and closed once for the request itself, even though this report goes to
  // the screen.
  EXPECT_EQ(r.printer.opens, 1);
  EXPECT_EQ(r.printer.closes, 1);
  EXPECT_EQ(r.state->screen.current_screen, '1');
}

TEST(ListingRequest, PrinterChoiceIsKeptForTheNextRequest) {
  RequestRun r;
  // The small letter is accepted and stored as a capital. A printed report has no pauses, hence
  // the 0.
  r.request("", "", 'p', 0);
  r.list();
  EXPECT_EQ(r.state->listing.output_choice, 'P');
  EXPECT_FALSE(r.printer.lines.empty());
  // With the earlier reads gone, the indexes count from the second request: start date 0, end date
  // 1, output choice 2.
  r.reads.clear();
  r.console.press(keys::enter).press(keys::enter);
  r.leave();
  r.list();
  ASSERT_GE(r.reads.size(), 3u);
  EXPECT_EQ(r.reads[2].text(18, 45, 1), "P");
  EXPECT_EQ(r.reads[2].cursor_row, 18);
  EXPECT_EQ(r.reads[2].cursor_column, 45);
}

TEST(ListingRequest, BlankEndDateListsTheStartDateAlone) {
  RequestRun r;
  // Dates are typed as month, day, year but lead the work key as year, month, day: 031586 becomes
  // 860315.
  r.request("031586", "", 'S');
  r.list();
  EXPECT_EQ(r.work_keys(), (std::vector<std::string>{work_key("860315", "", "000001")}));
}

TEST(ListingRequest, TypedPartOfTheStartDateOvertypesToday) {
  RequestRun r;
  r.clock.date = {1986, 4, 20};
  // The field starts out as 042086. Two typed characters replace only the month, giving 052086,
  // and the first Enter of the request below accepts it.
  r.console.type("05");
  r.request("", "", 'S');
  r.list();
  EXPECT_EQ(r.work_keys(), (std::vector<std::string>{work_key("860520", "", "000001")}));
}

TEST(ListingRequest, EscInTheEndDateOrTheChoiceStartsTheRequestOver) {
  for (int field = 0; field < 2; ++field) {
    SCOPED_TRACE(field == 0 ? "end date" : "output choice");
    RequestRun r;
    r.clock.date = {1986, 2, 3};
    r.console.type("030386");
    if (field == 1) r.console.type("030586");
    r.console.press(keys::esc);
    // A sixth digit moves on to the next field without Enter. Esc is therefore the 7th key after
    // one date and the 13th after two, and the snapshot with that index shows the screen started
    // over.
    const std::size_t next = field == 0 ? 7 : 13;  // the key after Esc
    r.request("", "", 'S');
    r.list();
    ASSERT_GT(r.reads.size(), next);
    EXPECT_EQ(r.reads[next].text(17, 36, 6), "020386");
    EXPECT_EQ(r.reads[next].text(17, 55, 6), "      ");
    EXPECT_EQ(r.reads[next].cursor_column, 36);
    // Today is listed, so neither typed date survived the Esc.
    EXPECT_EQ(r.work_keys(), (std::vector<std::string>{work_key("860203", "", "000001")}));
    // Starting over closes the printer and opens it again, so both counts go up by one for each
    // pass.
    EXPECT_EQ(r.printer.opens, 2);
    EXPECT_EQ(r.printer.closes, 2);
  }
}

TEST(ListingRequest, EscInTheStartDateReturnsToTheMainScreenWithoutAListing) {
  RequestRun r;
  r.console.type("02").press(keys::esc);
  r.list();
  EXPECT_EQ(r.state->screen.current_screen, '1');
  EXPECT_EQ(r.printer.opens, 1);
  EXPECT_EQ(r.printer.closes, 1);
  EXPECT_TRUE(TempDir::exists("GOMEMLET.WRK")) << "created empty, left on disk";
  EXPECT_TRUE(r.work_keys().empty());
  EXPECT_EQ(r.console.keys_left(), 0u);
}

// F1 in each field: help (there is no help file here: its message and one
// key), the request screen again with the dates as they were, and the same
// field entered again.
TEST(ListingRequest, HelpInEachFieldComesBackToTheSameField) {
  struct Case {
    const char* name;
    std::vector<Key> keys;  // up to and including F1
    int row, column;
    std::string start_shown;
  };
  // Today shows as 010186, so typing 02 turns the start date into 020186 before F1 is pressed. The
  // second case accepts 030186 with Enter and asks for help in the end date.
  const Case cases[] = {
      {"StartDate", {Key::character('0'), Key::character('2'), keys::f1}, 17, 36, "020186"},
      {"EndDate", {Key::character('0'), Key::character('3'), keys::enter, keys::f1}, 17, 55, "030186"},
      {"OutputChoice", {keys::enter, keys::enter, keys::f1}, 18, 45, "010186"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequestRun r;
    for (Key k : c.keys) r.console.press(k);
    r.console.press(keys::enter);  // the help's one key
    // Enters are needed only for the fields from the current one up to the choice: two from the
    // start date, one from the end date, none from the choice itself.
    r.console.press(keys::enter, c.column == 36 ? 2 : c.column == 55 ? 1 : 0).type("P");
    r.list();
    // All keys up to F1 have been taken at this index, so it is the help's own read. The request
    // screen is back one read later.
    const std::size_t help_key = c.keys.size();
    ASSERT_GT(r.reads.size(), help_key + 1);
    EXPECT_EQ(r.reads[help_key].text(10, 3, 12), "GOMEMLET.HLP");
    const auto& back = r.reads[help_key + 1];
    EXPECT_EQ(back.text(9, 15, 50), "     PRODUCE LISTING OF THINGS TO DO BY DAY       ");
    EXPECT_EQ(back.text(17, 36, 6), c.start_shown) << "the dates as they were";
    EXPECT_EQ(back.cursor_row, c.row);
    EXPECT_EQ(back.cursor_column, c.column);
    ASSERT_FALSE(r.work_keys().empty());
    // Characters 2 to 5 of the work key are month and day. For 860201 they give 0201, and adding
    // 86 restores the typed form 020186.
    EXPECT_EQ(r.work_keys().front().substr(2, 4) + "86", c.start_shown);
    EXPECT_EQ(r.state->listing.output_choice, 'P');
  }
}

TEST(ListingRequest, OtherKeysAskPardonWaitAndEnterTheFieldAgain) {
  const Key wrong[] = {keys::tab, keys::left, keys::f3, keys::ins};
  for (Key k : wrong) {
    for (int field = 0; field < 3; ++field) {
      SCOPED_TRACE(field);
      RequestRun r;
      r.console.press(keys::enter, field).press(k);
      r.console.press(Key::character('z'));  // the pause takes any key
      // The same keys serve all three fields. When the wrong key came in a later field, the keys
      // the request no longer needs are taken by the pauses of the report.
      r.request("", "", 'S');
      r.list();
      // The Enters that led to the field and the wrong key itself come before the pause. For the
      // choice that is 2 + 1, so reads[3] is the pause and reads[4] the field again.
      const std::size_t pause = static_cast<std::size_t>(field) + 1;
      ASSERT_GT(r.reads.size(), pause + 1);
      EXPECT_EQ(r.reads[pause].message(), padded(beg_your_pardon));
      EXPECT_EQ(r.reads[pause + 1].message(), padded(banner_text));
      const int column = field == 0 ? 36 : field == 1 ? 55 : 45;
      EXPECT_EQ(r.reads[pause + 1].cursor_column, column);
      EXPECT_EQ(r.work_keys(), (std::vector<std::string>{work_key("860101", "", "000001")}));
    }
  }
}

struct DateCase {
  const char* typed;  // six characters, or fewer followed by Enter
  bool accepted;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of DateCase. Without it a failing case is printed as raw bytes.
void PrintTo(const DateCase& c, std::ostream* os) {
  *os << "typed=" << ::testing::PrintToString(c.typed) << ", accepted=" << c.accepted;
}

class DateCheck : public ::testing::TestWithParam<DateCase> {};

// Runs each text through both date fields, which must follow the same rules. The variable keys
// counts what has been typed, so reads[keys] is the screen right after the verdict.
TEST_P(DateCheck, RefusesWithInvalidDateWithoutWaiting) {
  const DateCase& c = GetParam();
  const std::string typed = c.typed;
  for (int field = 0; field < 2; ++field) {
    SCOPED_TRACE(field == 0 ? "start date" : "end date");
    RequestRun r;
    std::size_t keys = 0;
    if (field == 1) {
      // A valid start date is needed to get to the end date, and its six digits shift the index by
      // 6.
      r.console.type("010186");
      keys += 6;
    }
    r.console.type(typed);
    keys += typed.size();
    if (typed.size() < 6) {
      r.console.press(keys::enter);
      ++keys;
    }
    r.leave();
    r.list();
    ASSERT_GT(r.reads.size(), keys);
    const auto& after = r.reads[keys];
    const int same = field == 0 ? 36 : 55;
    if (c.accepted) {
      EXPECT_EQ(after.message(), std::string(52, ' '));
      EXPECT_EQ(after.cursor_column, field == 0 ? 55 : 45) << "on to the next field";
    } else {
      EXPECT_EQ(after.message(), padded(invalid_date));
      EXPECT_EQ(after.cursor_row, 17);
      EXPECT_EQ(after.cursor_column, same) << "the same field again, without a wait";
      // A refused date stays in the field as it was typed, ready to be overtyped.
      EXPECT_EQ(after.text(17, same, 6), (typed + "      ").substr(0, 6));
    }
  }
}

// The cases sit on the edges of the rules. Years run from 86 to 98, so 85 and 99 are refused;
// months 00 and 13 and days 00 and 32 are refused too. The day is not held against the month:
// 022986 and 023186 pass. A letter, blank or hyphen in place of a digit is refused.
INSTANTIATE_TEST_SUITE_P(
    Dates, DateCheck,
    ::testing::Values(DateCase{"010185", false}, DateCase{"010199", false}, DateCase{"130186", false},
                      DateCase{"001086", false}, DateCase{"010086", false}, DateCase{"013286", false},
                      DateCase{"0A0186", false}, DateCase{" 10186", false}, DateCase{"01018 ", false},
                      DateCase{"0101A6", false}, DateCase{"01-186", false}, DateCase{"010186", true},
                      DateCase{"123198", true}, DateCase{"022986", true}, DateCase{"023186", true},
                      DateCase{"010198", true}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in these names and wants each one
      // to be unique, so a text such as 01-186 cannot serve as it stands.
      return name_part(info.param.typed) + (info.param.accepted ? "Accepted" : "Refused");
    });

TEST(ListingRequest, ADigitAloneInTheBlankEndDateIsInvalid) {
  RequestRun r;
  // Only an entirely blank end date means the start date alone. With one digit in it the field is
  // checked as a date, and there is no date underneath to fill the other five places.
  r.console.press(keys::enter).type("0").press(keys::enter);
  r.leave();
  r.list();
  ASSERT_GT(r.reads.size(), 3u);
  EXPECT_EQ(r.reads[3].message(), padded(invalid_date));
  EXPECT_EQ(r.reads[3].cursor_column, 55);
}

TEST(ListingRequest, OnlySOrPIsAChoice) {
  RequestRun r;
  // A letter is judged as soon as it is typed, so the refusal already shows after three keys, at
  // reads[3].
  r.console.press(keys::enter).press(keys::enter).type("x");
  r.leave();
  r.list();
  ASSERT_GT(r.reads.size(), 3u);
  EXPECT_EQ(r.reads[3].message(), padded(must_be_s_or_p));
  EXPECT_EQ(r.reads[3].text(18, 45, 1), "S") << "the last accepted choice is shown again";
  EXPECT_EQ(r.reads[3].cursor_column, 45);
  EXPECT_EQ(r.state->listing.output_choice, 'S') << "a refused letter is never the choice";
}

// After a refused key the field shows the last accepted choice, and Enter
// takes it: S at the first request, P after a printed listing.
TEST(ListingRequest, AfterARefusedKeyTheShownChoiceIsTheOneEnterTakes) {
  for (const bool printed_before : {false, true}) {
    SCOPED_TRACE(printed_before ? "after a printed listing" : "first request");
    RequestRun r;
    const char shown = printed_before ? 'P' : 'S';
    if (printed_before) {
      r.request("", "", 'P', 0);
      r.list();
      ASSERT_EQ(r.state->listing.output_choice, 'P');
      // Both records are emptied so that the checks below see only the second request.
      r.reads.clear();
      r.printer.lines.clear();
    }
    r.console.press(keys::enter).press(keys::enter).type("x1").press(keys::enter);
    r.console.press(keys::enter, printed_before ? 0 : 40);  // the screen report's pauses
    r.list();
    // The reads: start date, end date, choice, after x, after 1.
    ASSERT_GE(r.reads.size(), 5u);
    for (std::size_t i = 3; i <= 4; ++i) {
      EXPECT_EQ(r.reads[i].message(), padded(must_be_s_or_p)) << "read " << i;
      EXPECT_EQ(r.reads[i].text(18, 45, 1), std::string(1, shown)) << "read " << i;
      EXPECT_EQ(r.reads[i].cursor_row, 18) << "read " << i;
      EXPECT_EQ(r.reads[i].cursor_column, 45) << "read " << i;
    }
    EXPECT_EQ(r.state->listing.output_choice, shown);
    EXPECT_EQ(r.work_keys().size(), 1u) << "Enter ran the listing";
    EXPECT_EQ(r.printer.lines.empty(), !printed_before);
    EXPECT_EQ(r.state->screen.current_screen, '1');
  }
}

TEST(ListingRequest, AMessageWithoutWaitStaysForTheMainScreen) {
  RequestRun r;
  // The sixth character brings the refusal. The request that follows types a full date over the
  // refused one, and the message outlives the accepted fields and the printed listing.
  r.console.type("130186");
  r.request("010186", "", 'P', 0);
  r.list();
  EXPECT_EQ(r.state->screen.current_screen, '1');
  EXPECT_EQ(r.screen().text(24, 15, 52), padded(invalid_date));
  EXPECT_EQ(r.work_keys().size(), 1u);
}

TEST(ListingRequest, EndBeforeStartIsAcceptedAndListsNothing) {
  RequestRun r;
  // The order of the two dates is not checked by the request. The range simply holds no day, so no
  // record is written and nothing is printed.
  r.request("010586", "010486", 'P', 0);
  r.list();
  EXPECT_TRUE(r.work_keys().empty());
  EXPECT_TRUE(r.printer.lines.empty());
  EXPECT_EQ(r.console.keys_left(), 0u);
}

}  // namespace
}  // namespace gm::test
