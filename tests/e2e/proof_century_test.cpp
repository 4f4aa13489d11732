// The real program on a pseudo-terminal with its clock in 2027: a new file
// is of century 20 and works on this century's dates, today included; the
// same file keeps its century with the clock in 1987, and a file made in
// 1987 keeps century 19 in 2027. An earlier build refuses a century-20 file
// and leaves it as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/program_in_temp_dir.h"
#include "keyed_file/keyed_file.h"
#include "records/century.h"
#include "records/memlet_record.h"
#include "support/fakes.h"
#include "support/proof_memlet_file.h"
#include "support/proof_program.h"
#include "support/pty_session.h"

namespace gm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 10000ms;
constexpr const char* k2027 = "2027-01-15 10:00:00";
constexpr const char* k1987 = "1987-06-15 10:00:00";

// The twelve leading blanks put the text at index 12 of the row, which is where
// headings_until_main_screen looks for it. No blank stands between the comma and the year.
std::string heading(const std::string& date) { return std::string(12, ' ') + "THINGS TO DO FOR " + date; }

// The tests drive the program by typed keys alone and look into the memlet file once end() has
// seen the process exit. start() and add() finish at the main screen, so the next keys a test
// sends begin with an action letter.
class ProofCentury : public ProgramInTempDir {
 protected:
  // Starts the program with its clock at `date` and opens the file named,
  // or with "" the one it remembers.
  std::unique_ptr<PtySession> start(const char* date, const std::string& name) {
    PtySession::Options o = options();
    o.date = date;
    auto pty = std::make_unique<PtySession>(GOMEMLET_BINARY, o);
    EXPECT_TRUE(pty->wait_for_text(21, "REMINDER FILENAME?: ", kWait)) << pty->screen().dump();
    pty->send(name.empty() ? "\r" : typed(name));  // 30 characters end the field
    EXPECT_TRUE(main_screen(*pty)) << pty->screen().dump();
    return pty;
  }
  // The label alone is not enough: the cursor must also stand at row 6, column 24, or keys sent
  // next could reach another field. False means the time ran out.
  static bool main_screen(PtySession& pty) {
    return pty.wait_until([&] { return pty.screen().row_text(6).find("ACTION:") != std::string::npos &&
                                       pty.screen().cursor_row() == 6 && pty.screen().cursor_column() == 24; },
                          kWait);
  }
  // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
  // the test as well.
  static void add(PtySession& pty, const MemletValues& m) {
    pty.send(ActionKeys::add(m));
    ASSERT_TRUE(pty.wait_for_text(24, std::string(ack::added), kWait)) << pty.screen().dump();
    ASSERT_TRUE(main_screen(pty));
  }
  // Presses Enter through a screen report until the main screen is back;
  // every heading shown on the way, in order.
  static std::vector<std::string> headings_until_main_screen(PtySession& pty) {
    std::vector<std::string> shown;
    // The limit keeps a report that never ends from hanging the test. Running out of turns or of
    // time is no failure here: the headings found so far are returned, and the caller's comparison
    // shows the gap.
    for (int i = 0; i < 80; ++i) {
      if (!pty.wait_for_key_wait(kWait)) break;
      const std::string row1 = pty.screen().row_text(1);
      // A day that runs over several screens repeats its heading and is taken once. Only the last
      // one is compared, so a day that came back later would still show up as an error.
      if (row1.find("THINGS TO DO FOR ") == 12 && (shown.empty() || shown.back() != row1)) shown.push_back(row1);
      // Checked before Enter is sent, so that no stray Enter reaches the ACTION field.
      if (pty.screen().row_text(6).find("ACTION:") != std::string::npos) break;
      pty.send("\r");
    }
    // Cuts the blanks that fill the row, so that the result compares equal to heading(). Each
    // entry holds the heading text, so there is always a character to stop at.
    for (std::string& h : shown) h.erase(h.find_last_not_of(' ') + 1);
    return shown;
  }
  static void end(PtySession& pty) {
    pty.send("E");
    const auto status = pty.wait_for_exit(kWait);
    ASSERT_TRUE(status && status->exited && status->code == 0);
  }
  // Returns 0 when the file does not open, which matches neither level the tests expect: 1 for a
  // century 19 file, 2 for century 20.
  static int level_of(const std::string& name) {
    PosixFileLayer files;
    KeyedFile f(files, Durability::scratch);
    if (!f.open_input(name, memlet_key_length).ok()) return 0;
    return f.format_level();
  }
};

TEST_F(ProofCentury, ANewFileIn2027WorksOnThisCenturysDates) {
  auto pty = start(k2027, "NOW.DAT");
  ASSERT_NO_FATAL_FAILURE(add(*pty, {"", "09:00", "", "011527", "DENTIST"}));
  ASSERT_NO_FATAL_FAILURE(add(*pty, {"", "", "", "1225^^", "CHRISTMAS"}));
  ASSERT_NO_FATAL_FAILURE(add(*pty, {"", "", "FRI^", "^^13^^", "FRIDAY THE 13TH"}));

  // Enter on the offered date lists today.
  pty->send("L");
  ASSERT_TRUE(pty->wait_for_text(17, "   ENTER START DATE: 011527", kWait)) << pty->screen().dump();
  // The first Enter takes the offered start date, the second passes the end date, and S picks the
  // screen. The result is a single day.
  pty->send("\r\rS");
  auto shown = headings_until_main_screen(*pty);
  EXPECT_EQ(shown, std::vector<std::string>{heading("FRIDAY, JANUARY 15,2027")});
  // The main screen is back by now, so the memlet's text is looked for in the output and not on
  // the screen.
  EXPECT_NE(pty->output().find("DENTIST"), std::string::npos);

  // Across the year end, on the screen and on the printer.
  pty->send("L122027012028S");
  shown = headings_until_main_screen(*pty);
  // Both ends count: December 20 to 31 is 12 days and January 1 to 20 is 20, together 32. So index
  // 5 is December 25 and index 12 is January 1. The check must be fatal, as the lines below index
  // into the list.
  ASSERT_EQ(shown.size(), 32u);
  EXPECT_EQ(shown.front(), heading("MONDAY, DECEMBER 20,2027"));
  EXPECT_EQ(shown[5], heading("SATURDAY, DECEMBER 25,2027"));
  EXPECT_EQ(shown[12], heading("SATURDAY, JANUARY 1,2028"));
  EXPECT_EQ(shown.back(), heading("THURSDAY, JANUARY 20,2028"));
  pty->send("L122027012028P");
  ASSERT_TRUE(main_screen(*pty));
  // Waits for the heading of the last day, so that the copy read next holds the days before it
  // too.
  ASSERT_TRUE(pty->wait_until([] { return TempDir::read_file("PRN").find("JANUARY 20,2028") != std::string::npos; },
                              kWait));
  const std::string prn = TempDir::read_file("PRN");
  const std::size_t christmas = prn.find(heading("SATURDAY, DECEMBER 25,2027"));
  ASSERT_NE(christmas, std::string::npos) << prn;
  EXPECT_NE(prn.find("CHRISTMAS", christmas), std::string::npos);
  EXPECT_LT(prn.find("CHRISTMAS", christmas), prn.find(heading("SUNDAY, DECEMBER 26,2027")));
  EXPECT_NE(prn.find(heading("SATURDAY, JANUARY 1,2028")), std::string::npos);

  // The leap day of 2028.
  pty->send("L022928\rS");
  EXPECT_EQ(headings_until_main_screen(*pty), std::vector<std::string>{heading("TUESDAY, FEBRUARY 29,2028")});

  // 99 is no listing year, 98 the last.
  pty->send("L010199");
  ASSERT_TRUE(pty->wait_for_text(24, "INVALID DATE ", kWait)) << pty->screen().dump();
  // After the refusal the start date is still being asked for, so the new date is typed without
  // another L.
  pty->send("123198\rS");
  EXPECT_EQ(headings_until_main_screen(*pty), std::vector<std::string>{heading("WEDNESDAY, DECEMBER 31,2098")});

  // A purge to 01/16/27 removes the one-time memlet only.
  pty->send("P011627");
  ASSERT_TRUE(main_screen(*pty));
  // The years 00 and 99 are memlet years.
  ASSERT_NO_FATAL_FAILURE(add(*pty, {"", "", "", "010100", "FIRST DAY"}));
  ASSERT_NO_FATAL_FAILURE(add(*pty, {"", "", "", "123199", "LAST DAY"}));
  ASSERT_NO_FATAL_FAILURE(end(*pty));

  const MemletFileCheck file = check_memlet_file("NOW.DAT");
  ASSERT_EQ(file.open_status, "00");
  ASSERT_TRUE(file.control);
  EXPECT_EQ(century_of_control_record(*file.control), Century::c20);
  // Characters 6 to 11 are the last number given out: three adds before the purge and two after it
  // make 5. The purge does not turn the counter back.
  EXPECT_EQ(file.control->substr(0, 12), "000000000005");
  std::vector<std::string> dates;
  // The date is the six characters from position 15 of a record. Number 000001 is missing because
  // it was purged; the others keep their numbers.
  for (const auto& [number, record] : file.memlets) dates.push_back(number + " " + record.substr(15, 6));
  EXPECT_EQ(dates, (std::vector<std::string>{"000002 1225^^", "000003 ^^13^^", "000004 010100", "000005 123199"}));
  EXPECT_EQ(level_of("NOW.DAT"), 2);
}

TEST_F(ProofCentury, ACenturyTwentyFileOpenedIn1987KeepsItsCenturyAndOffersBlanks) {
  {
    // The first run must have ended before the second opens the same file. It also leaves the name
    // behind that start() with "" relies on.
    auto pty = start(k2027, "NOW.DAT");
    ASSERT_NO_FATAL_FAILURE(add(*pty, {"", "", "", "011527", "DENTIST"}));
    ASSERT_NO_FATAL_FAILURE(end(*pty));
  }
  auto pty = start(k1987, "");
  pty->send("L");
  // In a century 20 file the year 87 means 2087, so today's date in 1987 cannot be offered and the
  // field stays blank.
  ASSERT_TRUE(pty->wait_for_text(17, "   ENTER START DATE:          END DATE:", kWait)) << pty->screen().dump();
  EXPECT_TRUE(pty->wait_for_key_wait(kWait));
  EXPECT_EQ(pty->screen().text(17, 36, 6), "      ");
  pty->send("\r");
  ASSERT_TRUE(pty->wait_for_text(24, "INVALID DATE ", kWait)) << pty->screen().dump();
  pty->send("011527\rS");
  EXPECT_EQ(headings_until_main_screen(*pty), std::vector<std::string>{heading("FRIDAY, JANUARY 15,2027")});
  pty->send("P");
  ASSERT_TRUE(pty->wait_for_text(19, "ENTER PURGE DATE:", kWait)) << pty->screen().dump();
  EXPECT_TRUE(pty->wait_for_key_wait(kWait));
  EXPECT_EQ(pty->screen().text(19, 43, 6), "      ");
  pty->send(std::string(xterm::esc));
  ASSERT_TRUE(main_screen(*pty));
  // A write under the 1987 clock, so the checks below show that an add changes neither the century
  // nor the level.
  ASSERT_NO_FATAL_FAILURE(add(*pty, {"", "", "", "070487", "IN 2087"}));
  ASSERT_NO_FATAL_FAILURE(end(*pty));
  const MemletFileCheck file = check_memlet_file("NOW.DAT");
  ASSERT_TRUE(file.control);
  EXPECT_EQ(century_of_control_record(*file.control), Century::c20);
  EXPECT_EQ(level_of("NOW.DAT"), 2);
}

TEST_F(ProofCentury, AFileMadeIn1987StaysCenturyNineteenIn2027) {
  {
    auto pty = start(k1987, "OLD.DAT");
    ASSERT_NO_FATAL_FAILURE(add(*pty, {"", "", "", "070487", "FOURTH OF JULY"}));
    ASSERT_NO_FATAL_FAILURE(end(*pty));
  }
  const std::string before = TempDir::read_file("OLD.DAT");
  auto pty = start(k2027, "");
  // A, four blanks for the time, four for the day, then 01/15/27. Year 27 is refused because this
  // file takes only ^^ or years above 85.
  pty->send("A    " + std::string(4, ' ') + "0115" + "27");
  ASSERT_TRUE(pty->wait_for_text(24, "YEAR MUST BE ^^ OR > 85 - HIT ENTER TO CONTINUE", kWait)) << pty->screen().dump();
  // Enter answers the message and Esc leaves the add, so nothing is stored.
  pty->send("\r" + std::string(xterm::esc));
  ASSERT_TRUE(main_screen(*pty));
  // Today is offered and refused, as it always was in century 19.
  pty->send("L");
  ASSERT_TRUE(pty->wait_for_text(17, "   ENTER START DATE: 011527", kWait)) << pty->screen().dump();
  pty->send("\r");
  ASSERT_TRUE(pty->wait_for_text(24, "INVALID DATE ", kWait)) << pty->screen().dump();
  pty->send("070487\rS");
  EXPECT_EQ(headings_until_main_screen(*pty), std::vector<std::string>{heading("SATURDAY, JULY 4,1987")});
  ASSERT_NO_FATAL_FAILURE(end(*pty));
  // This run only listed and had its entries refused, so the file must match byte for byte.
  EXPECT_EQ(TempDir::read_file("OLD.DAT"), before) << "nothing was written";
  const MemletFileCheck file = check_memlet_file("OLD.DAT");
  ASSERT_TRUE(file.control);
  // The 14 characters after the counter stay blank in a century 19 file.
  EXPECT_EQ(file.control->substr(12, 14), std::string(14, ' '));
  EXPECT_EQ(level_of("OLD.DAT"), 1);
}

TEST_F(ProofCentury, AnEarlierBuildRefusesACenturyTwentyFileAndLeavesItAsItIs) {
  {
    auto pty = start(k2027, "NOW.DAT");
    ASSERT_NO_FATAL_FAILURE(add(*pty, {"", "", "", "011527", "DENTIST"}));
    ASSERT_NO_FATAL_FAILURE(end(*pty));
  }
  const std::string before = TempDir::read_file("NOW.DAT");
  PosixFileLayer files;
  // The keyed file as earlier builds have it: level 1 only.
  KeyedFile earlier(files, Durability::synced);
  // Set before the opens, since it is at opening that a level 2 file is turned away with status
  // 93, for update and for input alike.
  earlier.set_readable_level(1);
  EXPECT_EQ(std::string(earlier.open_io("NOW.DAT", memlet_key_length).text()), "93");
  EXPECT_EQ(std::string(earlier.open_input("NOW.DAT", memlet_key_length).text()), "93");
  EXPECT_EQ(TempDir::read_file("NOW.DAT"), before);
  // This build reads it.
  EXPECT_EQ(check_memlet_file("NOW.DAT").memlets.size(), 1u);
}

}  // namespace
}  // namespace gm::test
