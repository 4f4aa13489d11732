/*
 * Runs whole listings and checks the layout of the report, on the screen and on the printer.
 * Screen tests look at the snapshots taken while the report waits for a key; printer tests look up
 * lines by page and number. Both forms sort the memlets of a day by time and then by number, with
 * untimed ones first, and put a blank line between them. They differ in columns, in the box on
 * printed lines and in when a new screen or page begins. The date heading is also tested alone,
 * from a hand-built work record.
 */
#include "listing/report.h"

#include <gtest/gtest.h>

#include "support/listing_fixture.h"
#include "memlet_file/memlet_file.h"

namespace gm::test {
namespace {

// These 31 characters at row 25, column 10 are how pauses() tells a waiting report from a request
// field, so the blanks at both ends count.
const std::string prompt = " Press any key to continue.... ";

// A description is shown in slices of 50 characters. Padding a piece to 50 makes the next one
// start a new line, so line50("ONE") + "TWO" puts TWO at offset 50.
std::string line50(const std::string& text) {
  std::string out = text;
  out.resize(50, ' ');
  return out;
}

// A screen listing: three Enters for the request, then the pauses.
struct ScreenReport : ListingTestRun {
  explicit ScreenReport(const std::vector<MemletValues>& memlets) {
    open_memlets(memlets);
    record_reads();
  }
  // The screens at the pauses, from the first (over the Working indicator).
  std::vector<Snapshot> pauses() const {
    // Reads made by the request fields carry no prompt and drop out, so the indexes do not depend
    // on how the request was typed. Element 0 is the pause over the Working indicator, and the
    // first day follows at 1.
    std::vector<Snapshot> out;
    for (const Snapshot& s : reads)
      if (s.text(25, 10, 31) == prompt) out.push_back(s);
    return out;
  }
};

TEST(ScreenReport, OneDayWithTwoMemlets) {
  // The memlet with the higher number has the earlier time, so this order of input shows that time
  // decides before number does.
  ScreenReport r({{"000007", "10:00", "", "^^^^^^", "SECOND"}, {"000012", "08:30", "", "^^^^^^", "FIRST"}});
  r.request("", "", 'S');
  r.list();
  const auto p = r.pauses();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].text(12, 32, 14), "  Working...  ");
  EXPECT_TRUE(p[0].prompt_blinking);
  EXPECT_EQ(p[0].cursor_row, 25);
  const auto& s = p[1];
  // 12 blanks, 42 characters of heading and 26 blanks make up the 80 columns, so the check also
  // covers leftovers to the right of the text.
  EXPECT_EQ(s.row(1), std::string(12, ' ') + "THINGS TO DO FOR WEDNESDAY, JANUARY 1,1986" + std::string(26, ' '));
  EXPECT_EQ(s.row(2), std::string(80, ' '));
  EXPECT_EQ(s.row(3), std::string(80, ' '));
  // Number from column 2, time from column 18, description from column 26.
  EXPECT_EQ(s.row(4), " " + std::string("   (12)") + std::string(9, ' ') + " 8:30" + "   " + line50("FIRST") + "     ");
  EXPECT_EQ(s.row(5), std::string(80, ' '));
  EXPECT_EQ(s.text(6, 1, 28), " " + std::string("    (7)") + std::string(9, ' ') + "10:00" + "   " + "SEC");
  EXPECT_EQ(s.text(12, 32, 14), std::string(14, ' ')) << "a fresh screen";
  EXPECT_TRUE(s.prompt_blinking);
  EXPECT_EQ(r.state->screen.current_screen, '1') << "the main screen comes back";
}

// The two waiting notices stand in blinking reverse video, and everything
// after them is written in normal video again.
TEST(ScreenReport, WorkingIndicatorAndPromptBlinkThenNormalVideo) {
  // Attributes are taken from the live screen inside the hook, because each later screen
  // overwrites them. The hook runs before every key read, the three of the request included.
  ListingTestRun r;
  r.open_memlets({{"000001", "", "", "^^^^^^", "EVERY DAY"}});
  struct AtRead {
    bool working_blinks, working_alone, prompt_blinks, heading_normal;
    Attribute current;
    std::string working;
  };
  std::vector<AtRead> at;
  r.console.before_read = [&](ScriptedConsole& c) {
    ScreenModel& m = c.screen();
    // The indicator fills columns 32 to 45. Columns 31 and 46 are its neighbours and must stay
    // normal, which shows that the blinking does not spill over.
    at.push_back({m.all_attr(12, 32, 14, Attribute::blinking_reverse),
                  m.attr(12, 31) == Attribute::normal && m.attr(12, 46) == Attribute::normal,
                  m.all_attr(25, 10, 31, Attribute::blinking_reverse),
                  m.all_attr(1, 1, 80, Attribute::normal), m.current_attribute(), m.text(12, 32, 14)});
  };
  r.request("", "", 'S', 2);
  r.list();
  ASSERT_EQ(at.size(), 5u);  // three for the request, two pauses
  const AtRead& first = at[3];
  EXPECT_EQ(first.working, "  Working...  ");
  EXPECT_TRUE(first.working_blinks);
  EXPECT_TRUE(first.working_alone);
  EXPECT_TRUE(first.prompt_blinks);
  // Normal video has to be set again before the wait, or whatever is written next would blink as
  // well.
  EXPECT_EQ(first.current, Attribute::normal) << "the key is read in normal video";
  const AtRead& last = at[4];
  EXPECT_EQ(last.working, std::string(14, ' '));
  EXPECT_TRUE(last.heading_normal);
  EXPECT_TRUE(last.prompt_blinks);
  EXPECT_EQ(last.current, Attribute::normal);
}

TEST(ScreenReport, FurtherLinesShowOnlyTheirTextUpToTheFirstBlankLine) {
  // The first memlet takes rows 4 to 6 and row 7 stays blank, so the second starts on row 8. Its
  // second slice is blank, which ends the output there although HIDDEN follows at offset 100.
  ScreenReport r({{"000001", "07:15", "", "^^^^^^", line50("LINE ONE") + line50("LINE TWO") + "LINE THREE"},
                  {"000002", "08:00", "", "^^^^^^", line50("ALONE") + std::string(50, ' ') + "HIDDEN"}});
  r.request("", "", 'S');
  r.list();
  const auto p = r.pauses();
  ASSERT_EQ(p.size(), 2u);
  const auto& s = p[1];
  EXPECT_EQ(s.text(4, 26, 8), "LINE ONE");
  EXPECT_EQ(s.row(5), std::string(25, ' ') + line50("LINE TWO") + "     ");
  EXPECT_EQ(s.row(6), std::string(25, ' ') + line50("LINE THREE") + "     ");
  EXPECT_EQ(s.text(8, 2, 7), "    (2)");
  EXPECT_EQ(s.text(8, 26, 5), "ALONE");
  EXPECT_EQ(s.row(9), std::string(80, ' ')) << "a blank line ends the description";
  EXPECT_EQ(s.row(10), std::string(80, ' '));
  EXPECT_EQ(r.state->memlet.description_buffer.view().substr(100, 6), "HIDDEN")
      << "the last description stays in the buffer";
}

TEST(ScreenReport, NumbersTimesAndNoActivityDays) {
  // Sorted by time, these come out as 42, 123456, 012345 and 999999, on rows 4, 6, 8 and 10. The
  // number column has room for five digits, so 123456 shows as (23456). The number 999999 also
  // marks a day without memlets, so a real memlet carrying it loses its number and time but keeps
  // its description.
  ScreenReport r({{"000042", "", "", "0101^^", "NO TIME"},
                  {"012345", "12:00", "", "0101^^", "BIG NUMBER"},
                  {"123456", "00:30", "", "0101^^", "LEADING DIGIT DROPPED"},
                  {"999999", "23:59", "", "0101^^", "LIKE NO ACTIVITY"}});
  r.request("010186", "010286", 'S');
  r.list();
  const auto p = r.pauses();
  ASSERT_EQ(p.size(), 3u);
  const auto& day1 = p[1];
  EXPECT_EQ(day1.text(4, 2, 24), "   (42)" + std::string(17, ' ')) << "untimed, and first";
  EXPECT_EQ(day1.text(6, 2, 24), "(23456)" + std::string(9, ' ') + " 0:30   ");
  EXPECT_EQ(day1.text(8, 2, 24), "(12345)" + std::string(9, ' ') + "12:00   ");
  EXPECT_EQ(day1.text(10, 2, 24), std::string(24, ' '));
  EXPECT_EQ(day1.text(10, 26, 16), "LIKE NO ACTIVITY");
  const auto& day2 = p[2];
  EXPECT_EQ(day2.text(1, 13, 41), "THINGS TO DO FOR THURSDAY, JANUARY 2,1986");
  EXPECT_EQ(day2.row(4), std::string(25, ' ') + line50("**** No activities scheduled ****") + "     ");
}

TEST(ScreenReport, AnEleventhMemletGoesToANewScreenUnderTheSameHeading) {
  std::vector<MemletValues> memlets;
  // The numbers are filled up to six digits. Without times the number alone decides the order, so
  // MEMLET 11 comes last.
  for (int i = 1; i <= 11; ++i)
    memlets.push_back({"0000" + std::string(i < 10 ? "0" : "") + std::to_string(i), "", "", "^^^^^^",
                       "MEMLET " + std::to_string(i)});
  ScreenReport r(memlets);
  r.request("", "", 'S');
  r.list();
  const auto p = r.pauses();
  ASSERT_EQ(p.size(), 3u);
  for (int i = 1; i <= 10; ++i) {
    // Memlet i stands on row 2 + 2i, so the tenth is on row 22. Ten columns are compared so that
    // MEMLET 1 cannot be mistaken for MEMLET 10.
    EXPECT_EQ(p[1].text(2 + 2 * i, 26, 10), line50("MEMLET " + std::to_string(i)).substr(0, 10)) << i;
    EXPECT_EQ(p[1].row(3 + 2 * i), std::string(80, ' ')) << i;
  }
  EXPECT_EQ(p[1].row(24), std::string(80, ' '));
  EXPECT_EQ(p[2].row(1), p[1].row(1)) << "the same heading again";
  // A continued day has one blank row under its heading, not two, so its first memlet stands on
  // row 3 where a new day has it on row 4.
  EXPECT_EQ(p[2].text(3, 2, 7), "   (11)");
  EXPECT_EQ(p[2].text(3, 26, 9), "MEMLET 11");
  EXPECT_EQ(p[2].row(4), std::string(80, ' '));
}

TEST(ScreenReport, EscAtThePromptDoesNotEndTheReport) {
  ScreenReport r({{"000001", "", "", "^^^^^^", "EVERY DAY"}});
  r.request("010186", "010386", 'S', 0);
  // The request queues no pause keys of its own. The four Escs therefore answer the indicator and
  // the three days, and each does no more than go on to the next screen.
  r.console.press(keys::esc, 4);
  r.list();
  const auto p = r.pauses();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[1].text(1, 30, 25), "WEDNESDAY, JANUARY 1,1986");
  EXPECT_EQ(p[2].text(1, 30, 24), "THURSDAY, JANUARY 2,1986");
  EXPECT_EQ(p[3].text(1, 30, 22), "FRIDAY, JANUARY 3,1986");
  EXPECT_EQ(r.console.keys_left(), 0u);
}

TEST(ScreenReport, AnEmptyRangeShowsOnlyThePromptOverTheWorkingIndicator) {
  ScreenReport r({{"000001", "", "", "^^^^^^", "EVERY DAY"}});
  // A single key is enough, because without a day no screen follows the indicator.
  r.request("010286", "010186", 'S', 1);
  r.list();
  const auto p = r.pauses();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].text(12, 32, 14), "  Working...  ");
  EXPECT_EQ(p[0].row(1), std::string(80, ' '));
}

// The weekday comes from the record as given and is not worked out from the date.
struct HeadingCase {
  std::string weekday, yymmdd, text;
};

TEST(Heading, DatesAreComposedWithSingleBlanks) {
  const HeadingCase cases[] = {
      {"WED", "860101", "WEDNESDAY, JANUARY 1,1986"},
      {"THU", "861225", "THURSDAY, DECEMBER 25,1986"},
      {"WED", "860924", "WEDNESDAY, SEPTEMBER 24,1986"},
      {"MON", "880229", "MONDAY, FEBRUARY 29,1988"},
      {"SAT", "980509", "SATURDAY, MAY 9,1998"},
      {"SUN", "870315", "SUNDAY, MARCH 15,1987"},
      {"TUE", "900410", "TUESDAY, APRIL 10,1990"},
      {"FRI", "910607", "FRIDAY, JUNE 7,1991"},
  };
  for (const HeadingCase& c : cases) {
    WorkRecord w;
    // The record is the date, five blanks, a memlet number, the weekday and the remaining bytes.
    // The zero bytes are built with an explicit length, since in a plain literal they would end
    // the text.
    w.load(c.yymmdd + "     000001" + c.weekday + std::string(6, '\0') + "001X");
    std::string want = c.text;
    // The date field is 29 wide and filled with blanks. The longest text here, WEDNESDAY,
    // SEPTEMBER 24,1986, takes 28, so none of the cases is cut.
    want.resize(29, ' ');
    EXPECT_EQ(compose_heading_date(w).view(), want);
    EXPECT_EQ(heading_line(w).view(), std::string(12, ' ') + "THINGS TO DO FOR " + want);
  }
}

// Printer reports.
struct PrinterReport : ListingTestRun {
  // A printed report does not wait for keys, so no snapshots are recorded here.
  explicit PrinterReport(const std::vector<MemletValues>& memlets) { open_memlets(memlets); }
  std::string line(int page, int number) const { return printer.at(page, number); }
};

std::string print80(const std::string& text) {
  std::string out = text;
  out.resize(80, ' ');
  return out;
}

TEST(PrinterReport, TwoDaysEachWithOneMemlet) {
  PrinterReport r({{"000012", "08:30", "", "^^^^^^", "EVERY DAY"}});
  r.request("010186", "010286", 'P');
  r.list();
  const std::string heading1 = print80(std::string(12, ' ') + "THINGS TO DO FOR WEDNESDAY, JANUARY 1,1986");
  const std::string heading2 = print80(std::string(12, ' ') + "THINGS TO DO FOR THURSDAY, JANUARY 2,1986");
  const std::string memlet = print80("   (12)   |_|    8:30   EVERY DAY");
  // Twelve elements with the first unused, so that page[n] is line n.
  std::vector<std::string> page(12);
  for (int n = 1; n <= 11; ++n) page[static_cast<std::size_t>(n)] = r.line(1, n);
  EXPECT_EQ(page[1], heading1);
  EXPECT_EQ(page[2], std::string(80, ' '));
  EXPECT_EQ(page[3], std::string(80, ' '));
  EXPECT_EQ(page[4], memlet);
  for (int n : {5, 6, 7, 9, 10}) EXPECT_EQ(page[static_cast<std::size_t>(n)].find_first_not_of(' '), std::string::npos) << n;
  EXPECT_EQ(page[8], heading2);
  EXPECT_EQ(page[11], memlet);
  EXPECT_EQ(r.printer.lines.back().page, 1);
  EXPECT_EQ(r.printer.lines.back().number, 11);
  // The counter holds the number of the last line used, 11: heading on 8, two blank lines, then
  // the memlet.
  EXPECT_EQ(r.state->listing.line_counter, 11);
  EXPECT_EQ(r.printer.closes, 1);
  EXPECT_FALSE(r.printer.is_open);
  for (const auto& l : r.printer.lines) EXPECT_EQ(l.text.size(), 80u);
}

TEST(PrinterReport, FurtherLinesAndNoActivityDaysCarryNoBox) {
  PrinterReport r({{"000003", "", "", "0101^^", line50("ONE") + "TWO"}});
  r.request("010186", "010286", 'P');
  r.list();
  // The box stands only on the first line of a memlet. Printed descriptions start after 24
  // characters, one column further left than on the screen.
  EXPECT_EQ(r.line(1, 4), print80("    (3)   |_|           ONE"));
  EXPECT_EQ(r.line(1, 5), print80(std::string(24, ' ') + "TWO"));
  // The next heading comes four lines after the last one used, here 5 + 4 = 9, and its first entry
  // three lines below that.
  EXPECT_EQ(r.line(1, 9), print80(std::string(12, ' ') + "THINGS TO DO FOR THURSDAY, JANUARY 2,1986"));
  EXPECT_EQ(r.line(1, 12), print80(std::string(24, ' ') + "**** No activities scheduled ****"));
}

// Builds untimed memlets for January 1 alone, each with a description of one line, so a memlet
// takes two lines of the page and they print in the order of their numbers.
std::vector<MemletValues> one_day_memlets(int count) {
  std::vector<MemletValues> memlets;
  for (int i = 1; i <= count; ++i) {
    std::string n = std::to_string(i);
    memlets.push_back({std::string(6 - n.size(), '0') + n, "", "", "0101^^", "M" + n});
  }
  return memlets;
}

TEST(PrinterReport, AMemletLineGoesOnLine61AtTheLatestThenANewPage) {
  PrinterReport r(one_day_memlets(30));
  r.request("010186", "", 'P');
  r.list();
  // Memlet k of the first page: a blank line 2k + 1, its line 2k + 2.
  EXPECT_EQ(r.line(1, 60).substr(24, 3), "M29");
  EXPECT_EQ(r.line(1, 61), std::string(80, ' '));
  EXPECT_EQ(r.line(2, 1), print80(std::string(12, ' ') + "THINGS TO DO FOR WEDNESDAY, JANUARY 1,1986"));
  EXPECT_EQ(r.line(2, 2), std::string(80, ' '));
  EXPECT_EQ(r.line(2, 3), print80("   (30)   |_|           M30"));
  EXPECT_EQ(r.state->listing.line_counter, 3);
}

TEST(PrinterReport, ANewDayStaysOnThePageWhileAtMostLine55IsUsed) {
  // 26 memlets use lines 1 to 54: the next day's heading fits on line 58 and
  // its memlet on line 61.
  auto memlets = one_day_memlets(26);
  // Due on January 2 only, so it is the single entry under the second heading.
  memlets.push_back({"000027", "", "", "0102^^", "NEXT DAY"});
  PrinterReport r(memlets);
  r.request("010186", "010286", 'P');
  r.list();
  EXPECT_EQ(r.line(1, 54).substr(24, 3), "M26");
  EXPECT_EQ(r.line(1, 58).substr(12, 17), "THINGS TO DO FOR ");
  EXPECT_EQ(r.line(1, 61).substr(24, 8), "NEXT DAY");
  EXPECT_EQ(r.printer.lines.back().page, 1);
}

TEST(PrinterReport, ANewDayAfterLine55StartsANewPage) {
  auto memlets = one_day_memlets(27);  // lines 1 to 56
  memlets.push_back({"000028", "", "", "0102^^", "NEXT DAY"});
  PrinterReport r(memlets);
  r.request("010186", "010286", 'P');
  r.list();
  EXPECT_EQ(r.line(1, 56).substr(24, 3), "M27");
  EXPECT_EQ(r.line(2, 1).substr(12, 41), "THINGS TO DO FOR THURSDAY, JANUARY 2,1986");
  EXPECT_EQ(r.line(2, 4).substr(24, 8), "NEXT DAY");
  EXPECT_EQ(r.printer.lines.back().page, 2);
}

TEST(PrinterReport, AnEmptyRangePrintsNothing) {
  PrinterReport r({{"000001", "", "", "^^^^^^", "EVERY DAY"}});
  r.request("010286", "010186", 'P');
  r.list();
  // Not even a heading is printed, yet the printer is still opened and closed once.
  EXPECT_TRUE(r.printer.lines.empty());
  EXPECT_EQ(r.printer.opens, 1);
  EXPECT_EQ(r.printer.closes, 1);
}

}  // namespace
}  // namespace gm::test
