// The listing of a century-20 file: years 00 to 98 in the request, days of
// 2000 to 2099 with their real weekdays, headings with ",20", and blanks
// offered for a today of another century.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "listing/listing_request.h"
#include "listing/report.h"
#include "support/listing_fixture.h"

namespace gm::test {
namespace {

// A caret matches any character in its place: "1225^^" falls on Christmas of every year, and
// "FRI^" with "^^13^^" on the 13th of any month, provided it is a Friday. Only the first memlet is
// tied to a single date.
const std::vector<MemletValues> this_year = {{"000001", "09:00", "", "011527", "DENTIST"},
                                             {"000002", "", "", "1225^^", "CHRISTMAS"},
                                             {"000003", "", "FRI^", "^^13^^", "FRIDAY THE 13TH"}};

// A listing run set to century 20 with a fixed today, January 15, 2027, the date of memlet 000001.
// Snapshots are recorded from the start, so a test can look at the screen as it stood at each read
// of a key.
struct TwentyRun : ListingTestRun {
  TwentyRun() {
    century = Century::c20;
    clock.date = {2027, 1, 15};
    record_reads();
  }
  // Every heading shown on a screen of the report, in order.
  std::vector<std::string> screen_headings() const {
    std::vector<std::string> out;
    for (const Snapshot& shot : reads) {
      // The 46 columns are the 17 of the fixed words and 29 for the date. Several reads can show
      // the same page, so a heading equal to the one before it is dropped; one that returned after
      // another would be listed again.
      const std::string h = shot.text(1, 13, 46);
      if (h.starts_with("THINGS TO DO FOR ") && (out.empty() || out.back() != h)) out.push_back(h);
    }
    return out;
  }
  // Unlike the screen headings, repeats are kept here, so a heading printed twice would raise the
  // count.
  std::vector<std::string> printed_headings() const {
    std::vector<std::string> out;
    for (const auto& line : printer.lines)
      if (line.text.find("THINGS TO DO FOR ") != std::string::npos) out.push_back(line.text);
    return out;
  }
};

std::string heading(std::string date) {
  date.resize(46 - 17, ' ');
  return "THINGS TO DO FOR " + date;
}

// The printer line sets the 46-column heading behind 12 blanks and fills up to 80, so comparing
// whole lines checks the position too.
std::string printed(std::string date) {
  std::string line = std::string(12, ' ') + heading(std::move(date));
  line.resize(80, ' ');
  return line;
}

TEST(CenturyTwentyListing, EnterOnTheOfferedDateListsToday) {
  TwentyRun r;
  r.open_memlets(this_year);
  // Empty dates leave the offered one standing, so the listing runs for today alone.
  r.request("", "", 'S');
  r.list();
  ASSERT_GE(r.reads.size(), 1u);
  EXPECT_EQ(r.reads[0].text(17, 36, 6), "011527");
  EXPECT_EQ(r.work_keys(), (std::vector<std::string>{work_key("270115", "09:00", "000001")}));
  EXPECT_EQ(r.screen_headings(), std::vector<std::string>{heading("FRIDAY, JANUARY 15,2027")});
}

TEST(CenturyTwentyListing, ARangeAcrossTheYearEndOnTheScreenAndThePrinter) {
  for (const char choice : {'S', 'P'}) {
    SCOPED_TRACE(choice);
    TwentyRun r;
    r.open_memlets(this_year);
    r.request("122027", "012028", choice);
    r.list();
    const std::vector<std::string> keys = r.work_keys();
    // December 20 to 31 gives 12 days and January 1 to 20 gives 20. Christmas is therefore at
    // index 5 and New Year's Day at index 12. January 13, 2028 is a Thursday, so memlet 000003
    // adds nothing.
    ASSERT_EQ(keys.size(), 32u);  // one record for each day
    // A day without a memlet still gets a record, with a blank time and the number 999999, so that
    // its heading is shown.
    EXPECT_EQ(keys.front(), work_key("271220", "", "999999"));
    EXPECT_EQ(keys[5], work_key("271225", "", "000002"));
    EXPECT_EQ(keys[12], work_key("280101", "", "999999"));
    EXPECT_EQ(keys.back(), work_key("280120", "", "999999"));
    if (choice == 'S') {
      const auto shown = r.screen_headings();
      ASSERT_EQ(shown.size(), 32u);
      EXPECT_EQ(shown[0], heading("MONDAY, DECEMBER 20,2027"));
      EXPECT_EQ(shown[5], heading("SATURDAY, DECEMBER 25,2027"));
      EXPECT_EQ(shown[12], heading("SATURDAY, JANUARY 1,2028"));
      EXPECT_EQ(shown[31], heading("THURSDAY, JANUARY 20,2028"));
    } else {
      const auto lines = r.printed_headings();
      ASSERT_EQ(lines.size(), 32u);
      EXPECT_EQ(lines[5], printed("SATURDAY, DECEMBER 25,2027"));
      EXPECT_EQ(lines[12], printed("SATURDAY, JANUARY 1,2028"));
    }
  }
}

TEST(CenturyTwentyListing, TheLeapDayAndTheFridaysThe13th) {
  TwentyRun r;
  r.open_memlets(this_year);
  r.request("022928", "", 'P');
  r.list();
  EXPECT_EQ(r.printed_headings(), std::vector<std::string>{printed("TUESDAY, FEBRUARY 29,2028")});

  TwentyRun f;
  f.open_memlets(this_year);
  // The range holds two 13ths, but only August 13, 2027 is a Friday; September 13 is a Monday. The
  // second count, by number alone, would catch the memlet on a wrong day.
  f.request("080127", "091527", 'P');
  f.list();
  const auto keys = f.work_keys();
  EXPECT_EQ(std::count(keys.begin(), keys.end(), work_key("270813", "", "000003")), 1);
  EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const std::string& k) { return k.ends_with("000003"); }),
            1);
}

TEST(CenturyTwentyListing, RequestYearsAreZeroZeroToNinetyEight) {
  struct Case {
    const char* date;
    bool accepted;
  };
  // The year 98 is the last one accepted. The other refusals are a letter or blanks in the year
  // and a month of 13.
  const Case cases[] = {{"010100", true},  {"123198", true},  {"010185", true},  {"010186", true},
                        {"010199", false}, {"01012x", false}, {"0101  ", false}, {"130127", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(is_listing_date(Field<6>(c.date), Century::c20), c.accepted) << c.date;
  }
  // Century 19 keeps its years.
  EXPECT_TRUE(is_listing_date(Field<6>("010186"), Century::c19));
  // The same two dates are accepted for century 20 above, so the answer depends on the century
  // passed in and not on the digits alone.
  EXPECT_FALSE(is_listing_date(Field<6>("010100"), Century::c19));
  EXPECT_FALSE(is_listing_date(Field<6>("010185"), Century::c19));
}

TEST(CenturyTwentyListing, TheYear99IsRefusedAndThe98Listed) {
  TwentyRun r;
  r.open_memlets(this_year);
  // These keys are queued ahead of the request, so the refused date is typed first and the good
  // one answers the prompt that follows.
  r.console.type("123199");
  r.request("122598", "", 'S');
  r.list();
  ASSERT_GE(r.reads.size(), 7u);
  // Reads 0 to 5 take the six digits of the refused date, so read 6 is the first to show the
  // message. It is padded to the full 52 columns of the message field.
  EXPECT_EQ(r.reads[6].message(), std::string(invalid_date) + std::string(52 - invalid_date.size(), ' '));
  EXPECT_EQ(r.work_keys(), (std::vector<std::string>{work_key("981225", "", "000002")}));
  EXPECT_EQ(r.screen_headings(), std::vector<std::string>{heading("THURSDAY, DECEMBER 25,2098")});
}

TEST(CenturyTwentyListing, ATodayBefore2000IsOfferedAsBlanks) {
  TwentyRun r;
  // Replaces the date set by the constructor and must come before list(), which offers today's
  // date.
  r.clock.date = {1987, 6, 15};
  r.open_memlets(this_year);
  // Enter on the blanks is refused; a typed date lists.
  r.console.press(keys::enter);
  r.request("011527", "", 'S');
  r.list();
  ASSERT_GE(r.reads.size(), 2u);
  EXPECT_EQ(r.reads[0].text(17, 36, 6), "      ");
  // Read 0 takes the Enter, so its refusal is first visible at read 1.
  EXPECT_EQ(r.reads[1].message().substr(0, invalid_date.size()), invalid_date);
  EXPECT_EQ(r.work_keys(), (std::vector<std::string>{work_key("270115", "09:00", "000001")}));
}

TEST(CenturyNineteenListing, TodayIsOfferedWhateverItIsAndAYearOfTwentyIsRefused) {
  // The plain run keeps century 19. Today is still offered as 011527, although a year of 27 cannot
  // be accepted there, so Enter on it brings the message and only the typed 1987 date is listed.
  ListingTestRun r;
  r.clock.date = {2027, 1, 15};
  r.record_reads();
  r.open_memlets({{"000001", "", "", "^^^^^^", "EVERY DAY"}});
  r.console.press(keys::enter);
  r.request("010187", "", 'S');
  r.list();
  ASSERT_GE(r.reads.size(), 2u);
  EXPECT_EQ(r.reads[0].text(17, 36, 6), "011527");
  EXPECT_EQ(r.reads[1].message().substr(0, invalid_date.size()), invalid_date);
  EXPECT_EQ(r.work_keys(), (std::vector<std::string>{work_key("870101", "", "000001")}));
  // The flags show which calendars were built in the course of the run.
  EXPECT_FALSE(r.state->listing.calendar_20_built) << "century 19 needs only its own table";
  EXPECT_TRUE(r.state->listing.calendar_built);
}

TEST(CenturyTwentyReport, TheHeadingDateEndsInTwentyAndTheYear) {
  WorkRecord w;
  w.work_year.assign("27");
  w.work_month.assign("01");
  w.work_day.assign("15");
  w.weekday_name.assign("FRI");
  EXPECT_EQ(compose_heading_date(w, Century::c20).str(), Field<29>("FRIDAY, JANUARY 15,2027").str());
  // The weekday is spelled out from the record's FRI and not worked out from the date: the real
  // January 15, 1927 was a Saturday, yet the heading says FRIDAY.
  EXPECT_EQ(compose_heading_date(w, Century::c19).str(), Field<29>("FRIDAY, JANUARY 15,1927").str());
  // Year 00 must come out as 2000, and day 01 loses its leading zero.
  w.work_year.assign("00");
  w.work_day.assign("01");
  w.weekday_name.assign("SAT");
  EXPECT_EQ(heading_line(w, Century::c20).str(),
            std::string(12, ' ') + "THINGS TO DO FOR " + Field<29>("SATURDAY, JANUARY 1,2000").str());
}

}  // namespace
}  // namespace gm::test
