// gomemlet-tool agenda: the report's form in plain UTF-8 text, the brief
// form, the command line and its exit codes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/fakes.h"
#include "support/memlet_bytes.h"
#include "support/tool_files.h"
#include "records/memlet_falls_on.h"
#include "tool/agenda.h"

namespace gm::tool {
namespace {

namespace chr = std::chrono;
using testing::Result;
using testing::run;

// Around Christmas 2026: Wednesday 23rd to Friday 25th.
std::vector<std::string> christmas_file() {
  // Padded to 50 characters (12 + 38), the width of one description line, so that "and lights"
  // starts the second line.
  const std::string line1 = "Buy the tree" + std::string(38, ' ');
  // Memlet 7 ends in a blank third line, which hides "never shown". Memlet 14 is dated 1986 and
  // must stay out of 2026, although its month and day match the 23rd. The bytes 82 and 9A are code
  // page 437 for é and Ü. The literal is split after \x9A because the compiler would otherwise
  // take the "be" that follows as more hex digits.
  return {test::control_record_bytes("999999"),
          test::memlet_bytes({"000001", "09:05", "", "1225^^", "Christmas"}),
          test::memlet_bytes({"000007", "", "WED^", "^^^^^^", line1 + "and lights" + std::string(40, ' ') +
                                                                  std::string(50, ' ') + "never shown"}),
          test::memlet_bytes({"000012", "08:30", "", "12^^^^", "Caf\x82 with \x9A" "ber-Ana"}),
          test::memlet_bytes({"000013", "08:30", "", "1223^^", "Same time, higher number"}),
          test::memlet_bytes({"012345", "10:00", "", "1223^^", "Six digits"}),
          test::memlet_bytes({"000014", "10:00", "", "122386", "Only 1986"}),
          test::memlet_bytes({"999999", "11:00", "", "1225^^", "Numbered like no activity"})};
}

// Three days in one run cover the order within a day (no time first, then by time, then by
// number), a December wildcard that repeats on each day, and number 999999, which is printed
// without its number and time.
TEST(Agenda, WritesEachDayInTheReportsForm) {
  test::TempDir dir;
  PosixFileLayer files;
  testing::write_file(files, "M.DAT", christmas_file());
  const Result r = run(files, {"agenda", "--from", "2026-12-23", "--days", "3", "M.DAT"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Description text starts in column 25. The number in brackets ends at column 7 and the time at
  // column 21, with its leading zero dropped: 7 + 10 blanks + "8:30" + 3 blanks = 24. Continuation
  // lines have just this padding.
  const std::string pad(24, ' ');
  EXPECT_EQ(r.out,
            "            THINGS TO DO FOR WEDNESDAY, DECEMBER 23,2026\n"
            "\n"
            "\n"
            "    (7)                 Buy the tree\n" +
                pad + "and lights\n"
                "\n"
                "   (12)          8:30   Caf\xC3\xA9 with \xC3\x9C" "ber-Ana\n"
                "\n"
                "   (13)          8:30   Same time, higher number\n"
                "\n"
                "(12345)         10:00   Six digits\n"
                "\n"
                "            THINGS TO DO FOR THURSDAY, DECEMBER 24,2026\n"
                "\n"
                "\n"
                "   (12)          8:30   Caf\xC3\xA9 with \xC3\x9C" "ber-Ana\n"
                "\n"
                "            THINGS TO DO FOR FRIDAY, DECEMBER 25,2026\n"
                "\n"
                "\n"
                "   (12)          8:30   Caf\xC3\xA9 with \xC3\x9C" "ber-Ana\n"
                "\n"
                "    (1)          9:05   Christmas\n"
                "\n" +
                pad + "Numbered like no activity\n");

  // Without --days the report covers one day. 2 January 2027 is a Saturday outside December, so
  // neither the WED memlet nor the 12^^^^ one falls on it, and the day still gets its heading and
  // a line saying so.
  const Result empty = run(files, {"agenda", "--from", "2027-01-02", "M.DAT"});
  EXPECT_EQ(empty.out, "            THINGS TO DO FOR SATURDAY, JANUARY 2,2027\n\n\n" + pad +
                           "**** No activities scheduled ****\n");
}

// Unlike the full report, the brief form keeps the time's leading zero and leaves out the memlet
// numbers, and a day without memlets gives no output at all, not even a heading.
TEST(Agenda, BriefIsOneLinePerMemletAndNothingForAnEmptyDay) {
  test::TempDir dir;
  PosixFileLayer files;
  testing::write_file(files, "M.DAT", christmas_file());
  EXPECT_EQ(run(files, {"agenda", "--brief", "--from", "2026-12-24", "M.DAT"}).out,
            "08:30  Caf\xC3\xA9 with \xC3\x9C" "ber-Ana\n");
  // The options are also given in the other order here, so --brief must be accepted after --from
  // as well as before it.
  EXPECT_EQ(run(files, {"agenda", "--from", "2027-01-02", "--brief", "M.DAT"}).out, "");
  // Over more than one day each line says its day.
  EXPECT_EQ(run(files, {"agenda", "--from", "2026-12-24", "--days", "2", "--brief", "M.DAT"}).out,
            "2026-12-24  08:30  Caf\xC3\xA9 with \xC3\x9C" "ber-Ana\n"
            "2026-12-25  08:30  Caf\xC3\xA9 with \xC3\x9C" "ber-Ana\n"
            "2026-12-25  09:05  Christmas\n"
            "2026-12-25  11:00  Numbered like no activity\n");
}

// A day's memlets by time, then number, for times in their usual forms
// and for any other bytes a damaged file may hold, which order as text.
TEST(Agenda, DaysMemletsAreOrderedByTimeThenNumber) {
  struct Case {
    std::vector<std::string> times;        // of memlets 000001, 000002, ...
    std::vector<std::string> numbers_in;  // the order expected
  };
  // In the second row the bytes decide: five blanks come before "  :  ", "09.30" before "09:30"
  // because '.' is less than ':', and "9A:00" comes last because '9' is greater than '1'. Memlets
  // 3 and 6 share 09:30 and fall back to their numbers. A comparison that parsed the times would
  // have no fixed place for the odd ones.
  const std::vector<Case> cases = {
      {{"10:00", "", "09:30", "10:00", "09:30", "00:00", "24:59"},
       {"000002", "000006", "000003", "000005", "000001", "000004", "000007"}},
      {{"10:00", "", "09:30", "  :  ", "9A:00", "09:30", "10:00", "09.30"},
       {"000002", "000004", "000008", "000003", "000006", "000001", "000007", "000005"}},
      {{"09:30", "09.30", "09:30"}, {"000002", "000001", "000003"}},
  };
  for (const Case& c : cases) {
    // Three days from 1 March 2026. Since the memlets below have a wildcard date, each day must
    // hold the whole list in the same order.
    Agenda agenda(agenda_days(chr::sys_days{chr::year{2026} / 3 / 1}, 3));
    for (std::size_t i = 0; i < c.times.size(); ++i) {
      // Five zeros and one digit make the six-digit key, so a case can hold at most nine memlets.
      std::string number = "00000" + std::to_string(i + 1);
      std::string record = test::memlet_bytes({number, "", "", "^^^^^^", "every day"});
      // The time is written straight into bytes 6 to 10, behind the six-digit number, so that
      // malformed values reach the agenda exactly as given. An empty string leaves the field as
      // memlet_bytes made it.
      if (!c.times[i].empty()) record.replace(6, 5, c.times[i]);
      agenda.add(record);
    }
    const auto days = agenda.by_day();
    ASSERT_EQ(days.size(), 3u);
    for (const auto& day : days) {
      std::vector<std::string> numbers;
      for (std::string_view r : day) numbers.push_back(std::string(r.substr(0, 6)));
      EXPECT_EQ(numbers, c.numbers_in) << c.times[3];
    }
  }
}

// Description lines that end where the record ends, full lines of 50, a
// blank line that ends the text, a character outside ASCII in the last
// place: each line shown exactly, nothing from behind the record.
TEST(Agenda, EveryDescriptionLineEndsWhereItsTextEnds) {
  test::TempDir dir;
  PosixFileLayer files;
  const std::string x50(50, 'x'), y50(50, 'y');
  // The byte 82 is the 50th character of the line. In UTF-8 it takes two bytes, so the shown line
  // is 51 bytes long for 50 characters; cutting it by bytes after the conversion would split the
  // é.
  const std::string last = std::string(49, 'z') + "\x82";
  std::string eight;
  // Seven lines of 50, 'a' to 'g', and the one above make 400 characters, eight full lines with no
  // blank to mark where the text stops.
  for (int k = 0; k < 7; ++k) eight += std::string(50, static_cast<char>('a' + k));
  eight += last;
  testing::write_file(files, "M.DAT",
                      {test::control_record_bytes("000009"),
                       test::memlet_bytes({"000001", "07:00", "", "^^^^^^", x50 + y50}),
                       test::memlet_bytes({"000002", "", "", "^^^^^^", "q"}),
                       test::memlet_bytes({"000003", "", "", "^^^^^^", eight}),
                       test::memlet_bytes({"000004", "", "", "^^^^^^", std::string(50, ' ') + "after a blank line"}),
                       test::memlet_bytes({"000005", "", "", "^^^^^^", "ab" + std::string(48, ' ') + std::string(50, ' ') + "gone"})});
  const std::string pad(24, ' ');
  const std::string last_utf8 = std::string(49, 'z') + "\xC3\xA9";
  // Starts at k = 1 because the line of 'a' stands beside the memlet's number; lines 'b' to 'g'
  // follow on their own, each behind the padding.
  std::string eight_shown;
  for (int k = 1; k < 7; ++k) eight_shown += pad + std::string(50, static_cast<char>('a' + k)) + "\n";
  // The four memlets without a time come first, by number, so memlet 1 with its 07:00 is expected
  // last.
  const Result r = run(files, {"agenda", "--from", "2026-03-01", "M.DAT"});
  ASSERT_EQ(r.code, 0) << r.err;
  // A blank first line leaves the number alone on its line; a blank line
  // after it ends the text.
  EXPECT_EQ(r.out, "            THINGS TO DO FOR SUNDAY, MARCH 1,2026\n\n"
                   "\n    (2)                 q\n"
                   "\n    (3)                 " + std::string(50, 'a') + "\n" + eight_shown + pad + last_utf8 + "\n"
                   "\n    (4)\n" + pad + "after a blank line\n"
                   "\n    (5)                 ab\n"
                   "\n    (1)          7:00   " + x50 + "\n" + pad + y50 + "\n");
  // Brief shows the first description line alone: y50 and the later lines of memlet 3 are gone. A
  // missing time leaves seven blanks (five for the time, two between). Memlet 4 has a blank first
  // line, and its row comes out wholly empty, without those seven blanks.
  const Result brief = run(files, {"agenda", "--brief", "--from", "2026-03-01", "M.DAT"});
  EXPECT_EQ(brief.out, "       q\n"
                       "       " + std::string(50, 'a') + "\n"
                       "\n"
                       "       ab\n"
                       "07:00  " + x50 + "\n");
}

// Code 1 stands for a value that is malformed or out of range, code 2 for a wrong form of command
// or a file that cannot be used. Scripts can tell the two apart, so a change must keep each case
// on its side.
TEST(Agenda, CommandLineAndExitCodes) {
  test::TempDir dir;
  PosixFileLayer files;
  testing::write_file(files, "M.DAT", christmas_file());
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err_has;
  };
  // The edges matter here: "2026-1-023" has the right length but its second dash in the wrong
  // place, 2026 has no 29 February, and 2199-12-31 is accepted for one day but refused for two,
  // since the second day would be in 2200. 366 days from 1 January 1900 end on 1 January 1901.
  const std::vector<Case> cases = {
      {{"agenda", "--from", "2026-02-29", "M.DAT"}, 1, "2026-02-29"},
      {{"agenda", "--from", "26-12-23", "M.DAT"}, 1, "YYYY-MM-DD"},
      {{"agenda", "--from", "2026-1-023", "M.DAT"}, 1, "YYYY-MM-DD"},
      {{"agenda", "--days", "0", "M.DAT"}, 1, "1 to 366"},
      {{"agenda", "--days", "367", "M.DAT"}, 1, "1 to 366"},
      {{"agenda", "--days", "7x", "M.DAT"}, 1, "1 to 366"},
      {{"agenda", "--from", "1899-12-31", "M.DAT"}, 1, "1900 to 2199"},
      {{"agenda", "--from", "2199-12-31", "--days", "2", "M.DAT"}, 1, "1900 to 2199"},
      {{"agenda", "--from", "2199-12-31", "M.DAT"}, 0, ""},
      {{"agenda", "--from", "1900-01-01", "--days", "366", "M.DAT"}, 0, ""},
      {{"agenda", "NONE.DAT"}, 2, "NONE.DAT"},
      {{"agenda", "--week", "M.DAT"}, 2, "usage"},
      {{"agenda", "M.DAT", "OTHER.DAT"}, 2, "usage"},
      {{"agenda", "--from"}, 2, "usage"},
      {{"agenda"}, 2, "GOMEMLET.CTL"},  // no control file here
  };
  for (const Case& c : cases) {
    const Result r = run(files, c.args);
    std::string what;
    for (const auto& a : c.args) what += a + " ";
    EXPECT_EQ(r.code, c.code) << what << r.err;
    // An empty err_has is found in whatever text there is, so the cases that succeed check nothing
    // here.
    EXPECT_NE(r.err.find(c.err_has), std::string::npos) << what << r.err;
    // A refused command must leave standard output empty, so that a reader of the output never
    // takes half a report for a whole one.
    if (c.code != 0) {
      EXPECT_EQ(r.out, "") << what;
    }
  }
  // The fixed clock's today is 23 December 2026.
  EXPECT_NE(run(files, {"agenda", "M.DAT"}).out.find("WEDNESDAY, DECEMBER 23,2026"), std::string::npos);
}

TEST(Agenda, TakesTheFileNamedInTheControlFileAndOnlyReads) {
  test::TempDir dir;
  PosixFileLayer files;
  testing::write_file(files, "My File.DAT", christmas_file());
  // The blanks and the CR LF behind the name have to be dropped, while the blank inside "My
  // File.DAT" belongs to the name and has to stay.
  test::TempDir::write_file("GOMEMLET.CTL", "My File.DAT   \r\n");
  const Result r = run(files, {"agenda", "--brief", "--from", "2026-12-24"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "08:30  Caf\xC3\xA9 with \xC3\x9C" "ber-Ana\n");
  // A verify after the agenda shows that the file is still sound and was not left locked.
  EXPECT_EQ(testing::run(files, {"verify", "My File.DAT"}).code, 0);
  // Held by the program (open for update), the file is refused: 2.
  KeyedFile held(files, Durability::scratch);
  // open_io takes the file for update and keeps it until close below; the refusals depend on this
  // handle staying open across the run.
  ASSERT_TRUE(held.open_io("My File.DAT", memlet_key_length).ok());
  const Result refused = run(files, {"agenda"});
  EXPECT_EQ(refused.code, 2);
  EXPECT_NE(refused.err.find("in use"), std::string::npos) << refused.err;
  // The hold must end before the next part, or the shared open below would be refused as well.
  held.close();
  // Another reader does not stand in the way: the lock is shared.
  KeyedFile reader(files, Durability::scratch);
  ASSERT_TRUE(reader.open_input("My File.DAT", memlet_key_length).ok());
  EXPECT_EQ(run(files, {"agenda", "--from", "2026-12-24"}).code, 0);
}

// The control file is read as the program reads it, through the same
// routine: an older build's code page 437 name, and the UTF-8 name of a file
// that still has its old one, both lead to the file.
TEST(Agenda, FindsTheRememberedFileAsTheProgramDoes) {
  const std::string old_name = "Caf\x82.DAT";  // é in code page 437
  for (const std::string& remembered : {old_name, std::string("Caf\xC3\xA9.DAT")}) {
    // A new directory for each round, so the control file and data file of the first name cannot
    // help the second one succeed.
    test::TempDir dir;
    PosixFileLayer files;
    // On disk the file has the code page 437 name in both rounds. In the second, the remembered
    // UTF-8 bytes match no file directly, and the tool has to try the older spelling.
    testing::write_file(files, old_name, christmas_file());
    test::TempDir::write_file("GOMEMLET.CTL", remembered + "\r\n");
    const Result r = run(files, {"agenda", "--brief", "--from", "2026-12-24"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "08:30  Caf\xC3\xA9 with \xC3\x9C" "ber-Ana\n");
  }
}

// A name that the program would not offer is not taken either: what is
// left of it might be another file.
TEST(Agenda, RefusesARememberedNameTheProgramWouldNotOffer) {
  test::TempDir dir;
  PosixFileLayer files;
  // One name has a tab inside it, the other is 31 characters long.
  for (const std::string& name : {std::string("My\tFile.DAT"), std::string(31, 'x')}) {
    // The file exists under exactly the remembered name, so the refusal comes from the name itself
    // and not from a missing file.
    testing::write_file(files, name, christmas_file());
    test::TempDir::write_file("GOMEMLET.CTL", name + "\r\n");
    const Result r = run(files, {"agenda"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("cannot offer"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST(ToolCommandLine, HelpVersionAndUnknownArguments) {
  test::TempDir dir;
  PosixFileLayer files;
  const Result help = run(files, {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: gomemlet-tool"), std::string::npos);
  EXPECT_NE(help.out.find("agenda"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const Result version = run(files, {"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "gomemlet-tool " + std::string(tool_version) + "\n");
  // The macro is joined to the literal at compile time, so this compares the tool's tool_version
  // with the version the build defines.
  EXPECT_EQ(version.out, "gomemlet-tool " GOMEMLET_VERSION "\n");  // the program's version too
  // The empty list runs the tool with just its own name. The others cover an unknown option or
  // command, too few or too many files, an option without its value, and --help combined with
  // something else, which is not treated as a request for help.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"--frobnicate"}, {"list", "M.DAT"}, {"dump"},
                                             {"dump", "A", "B"}, {"verify", "--help"}, {"ics", "--until"},
                                             {"--help", "extra"}}) {
    const Result r = run(files, args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: gomemlet-tool"), std::string::npos);
  }
  // The form is right here and the year is not, hence 1 instead of the usage's 2. No M.DAT was
  // written in this directory, so the year is judged without needing the file.
  EXPECT_EQ(run(files, {"ics", "--until", "1985", "M.DAT"}).code, 1);
}

}  // namespace
}  // namespace gm::tool

namespace gm::tool {
namespace {

TEST(AgendaFallsOn, TwoDigitYearsAre19YYAndAWildcardYearIsEveryYear) {
  struct Case {
    std::string date;  // MMDDYY
    int year;
    bool falls;
  };
  // The record carries no century here, so 99 means 1999 and not 2099, and 00 means 1900 and not
  // 2000. In the wildcard rows 29 February exists in 2000 but not in 1900 or 2100.
  const std::vector<Case> cases = {
      {"122599", 1999, true},  {"122599", 2099, false}, {"122586", 1986, true}, {"122586", 2086, false},
      {"1225^^", 1900, true},  {"1225^^", 2199, true},  {"1225^^", 2026, true}, {"122500", 2000, false},
      {"122500", 1900, true},  {"0229^^", 2100, false}, {"0229^^", 2000, true}, {"0229^^", 1900, false},
  };
  for (const Case& c : cases) {
    MemletRecord m;
    m.load(test::memlet_bytes({"000001", "", "", c.date, "x"}));
    // Month and day are read as digits, so a case may have a wildcard year but not a wildcard
    // month or day: std::stoi throws on "^^".
    const int month = std::stoi(c.date.substr(0, 2)), day = std::stoi(c.date.substr(2, 2));
    const chr::year_month_day ymd{chr::year{c.year}, chr::month{static_cast<unsigned>(month)},
                                  chr::day{static_cast<unsigned>(day)}};
    // A date that does not exist, such as 29 February 2100, cannot be turned into a day to ask
    // about. The case can then only expect false, and this checks that the table says so.
    if (!ymd.ok()) {
      EXPECT_FALSE(c.falls);
      continue;
    }
    const AgendaDay d = agenda_day(chr::sys_days{ymd});
    EXPECT_EQ(memlet_falls_on_year(m, d.day, d.year), c.falls) << c.date << " in " << c.year;
  }
}

}  // namespace
}  // namespace gm::tool
