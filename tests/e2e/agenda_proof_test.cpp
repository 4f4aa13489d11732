// The tool's agenda against two judges: for 1986 to 1998, and for 2000 to
// 2098 in a century-20 file, the program's own listing, run through its
// request screen, day by day, and its report's heading and detail routines;
// for 2000 to 2100 python3-dateutil's expansion of the exported rules, and
// Python's calendar for the date of every heading.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "listing/report.h"
#include "support/listing_fixture.h"
#include "tool/agenda.h"
#include "tool/ics_export.h"
#include "support/tool_files.h"

namespace gm::tool {
namespace {

namespace chr = std::chrono;
using test::MemletValues;

// Pads to two digits so that the pieces join into fixed-width dates: 5 gives "05".
std::string two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

// Every day field (blank, each weekday with each week and "^") with month,
// day and year each given or "^^", then random memlets of every form the
// entry screens store. Times mix none, early, late and equal ones.
std::vector<MemletValues> memlet_table(const std::vector<std::string>& years) {
  std::vector<std::string> day_fields = {""};
  for (const char* w : {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"})
    for (char week : std::string("12345^")) day_fields.push_back(std::string(w) + week);
  const std::vector<std::string> months = {"^^", "02", "09", "12"};
  const std::vector<std::string> days = {"^^", "01", "08", "13", "29", "31"};
  const std::vector<std::string> times = {"", "09:30", "24:15", "08:00", "09:30"};
  std::vector<MemletValues> out;
  int n = 0;
  // Numbers count up from 000001. Adding 10000 and dropping the first digit pads n to four places:
  // n = 42 gives "10042", then "0042", then "000042". This holds only while n stays below 10000; a
  // larger table would repeat numbers, and the tests use the number as a key. The description M<n>
  // is unique in the same way.
  auto add = [&](const std::string& day_field, const std::string& date) {
    ++n;
    out.push_back({"00" + std::to_string(10000 + n).substr(1), times[static_cast<std::size_t>(n) % times.size()],
                   day_field, date, "M" + std::to_string(n)});
  };
  for (const auto& f : day_fields)
    for (const auto& m : months)
      for (const auto& d : days)
        for (const auto& y : years) add(f, m + d + y);
  // The fixed seed and the plain remainders of mt19937 give the same memlets on every run and
  // every standard library, so a failing memlet number can be looked up again. Adding or
  // reordering a draw changes all the memlets after it.
  std::mt19937 rng(2026);
  for (int i = 0; i < 400; ++i) {
    std::string f;
    // About one memlet in three keeps a blank day field. The index starts at 1 because entry 0 of
    // the list is the blank one.
    if (rng() % 3 != 0) f = day_fields[1 + rng() % (day_fields.size() - 1)];
    const std::string m = rng() % 3 == 0 ? "^^" : two(1 + static_cast<int>(rng() % 12));
    const std::string d = rng() % 3 == 0 ? "^^" : two(1 + static_cast<int>(rng() % 31));
    const std::string y = years[rng() % years.size()];
    add(f, m + d + y);
  }
  return out;
}

// Takes the year from the four-digit field, since the two-digit one would make 2000 and 2100 the
// same day.
std::string yyyymmdd(const AgendaDay& d) {
  char y[8];
  std::snprintf(y, sizeof y, "%04d", d.year);
  return y + d.day.date_month.str() + d.day.date_day.str();
}

TEST(AgendaProof, EveryDayOf1986To1998ListsWhatTheListingLists) {
  const std::vector<MemletValues> memlets = memlet_table({"^^", "86", "88", "96", "98", "99"});
  std::vector<std::string> records;
  for (const MemletValues& m : memlets) records.push_back(test::memlet_bytes(m));
  test::ListingTestRun run;
  run.open_memlets(memlets, "009999");

  std::size_t compared_days = 0, compared_memlets = 0;
  const chr::sys_days last = chr::year{1998} / 12 / 31;
  for (chr::sys_days start = chr::year{1986} / 1 / 1; start <= last; start += chr::days{60}) {
    // Both ends count, hence the + 1. The 4748 days make 79 full requests and a last one of 8
    // days.
    const int count = static_cast<int>(std::min<long>(60, (last - start).count() + 1));
    const chr::sys_days end = start + chr::days{count - 1};
    auto mmddyy = [](chr::sys_days d) {
      const chr::year_month_day ymd{d};
      return two(static_cast<int>(unsigned(ymd.month()))) + two(static_cast<int>(unsigned(ymd.day()))) +
             two(static_cast<int>(ymd.year()) % 100);
    };
    run.request(mmddyy(start), mmddyy(end), 'P');
    run.list();
    // The listing's keys per day: YYMMDD, then time and number.
    std::map<std::string, std::vector<std::string>> listed;
    // A key is YYMMDD, five characters of time and six of number. The day's entry is made before
    // the key is judged, so a day whose only record ends in 999999 still counts as present, with
    // an empty list. Without that order the size check below would fail on days with no memlets.
    for (const std::string& key : run.work_keys()) {
      std::vector<std::string>& day = listed[key.substr(0, 6)];
      if (!key.ends_with("999999")) day.push_back(key.substr(6));
    }
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(count)) << "every day has its records";

    Agenda agenda(agenda_days(start, count));
    for (const std::string& r : records) agenda.add(r);
    const auto by_day = agenda.by_day();
    for (std::size_t i = 0; i < agenda.days().size(); ++i) {
      const ListingDay& d = agenda.days()[i].day;
      std::vector<std::string> got;
      // A record begins with its number and then its time; they are swapped here to match the rest
      // of a listing key. Number 000042 at 09:30 becomes "09:30000042".
      for (std::string_view r : by_day[i]) got.push_back(std::string(r.substr(6, 5)) + std::string(r.substr(0, 6)));
      const std::string yymmdd = d.date_year.str() + d.date_month.str() + d.date_day.str();
      // Whole vectors are compared, so the order within a day must agree as well as the memlets
      // themselves.
      EXPECT_EQ(got, listed[yymmdd]) << "day " << yymmdd;
      ++compared_days;
      compared_memlets += got.size();
    }
  }
  // Thirteen years of 365 days and the leap days of 1988, 1992 and 1996 make 4748. The count shows
  // that no day was skipped.
  EXPECT_EQ(compared_days, 4748u);
  EXPECT_GT(compared_memlets, 20000u) << "the table falls on many days";
}

// The listing's keys of each day, YYMMDD, then time and number, for every
// 60-day request from first to last (the memlet file already open).
std::map<std::string, std::vector<std::string>> listed_days(test::ListingTestRun& run, chr::sys_days first,
                                                            chr::sys_days last) {
  std::map<std::string, std::vector<std::string>> listed;
  for (chr::sys_days start = first; start <= last; start += chr::days{60}) {
    const int count = static_cast<int>(std::min<long>(60, (last - start).count() + 1));
    auto mmddyy = [](chr::sys_days d) {
      const chr::year_month_day ymd{d};
      return two(static_cast<int>(unsigned(ymd.month()))) + two(static_cast<int>(unsigned(ymd.day()))) +
             two(static_cast<int>(ymd.year()) % 100);
    };
    run.request(mmddyy(start), mmddyy(start + chr::days{count - 1}), 'P');
    run.list();
    for (const std::string& key : run.work_keys()) {
      std::vector<std::string>& day = listed[key.substr(0, 6)];
      if (!key.ends_with("999999")) day.push_back(key.substr(6));
    }
  }
  return listed;
}

TEST(AgendaProof, EveryDayOf2000To2098TheToolsAgendaOfACenturyTwentyFileListsWhatTheListingLists) {
  // Years the century-20 file holds, 00 to 85 among them, and the 19YY ones
  // of century 19, which here are 20YY.
  const std::vector<MemletValues> memlets = memlet_table({"^^", "00", "04", "27", "85", "86", "98", "99"});
  // The brief agenda prints no number, so the unique description leads back to it.
  std::map<std::string, std::string> number_of;  // description -> number
  for (const MemletValues& m : memlets) number_of[m.description] = m.number;
  test::ListingTestRun run;
  run.century = Century::c20;
  run.clock.date = {2027, 1, 15};
  run.open_memlets(memlets, "009999");
  const chr::sys_days first = chr::year{2000} / 1 / 1, last = chr::year{2098} / 12 / 31;
  std::map<std::string, std::vector<std::string>> listed = listed_days(run, first, last);
  ASSERT_EQ(listed.size(), static_cast<std::size_t>((last - first).count() + 1)) << "every day has its records";

  // The same file, read by the tool's agenda command, a year of days at a
  // time: "YYYY-MM-DD  HH:MM  M<n>" for each memlet.
  run.state->memlet.memlet_file.close();
  std::map<std::string, std::vector<std::string>> agenda;
  // The steps are 366 days whatever the year, so they drift from the calendar years; the last run
  // covers the remaining 292 days.
  for (chr::sys_days start = first; start <= last; start += chr::days{366}) {
    const int count = static_cast<int>(std::min<long>(366, (last - start).count() + 1));
    const chr::year_month_day ymd{start};
    char from[16];
    std::snprintf(from, sizeof from, "%04d-%02u-%02u", static_cast<int>(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()));
    const testing::Result r =
        testing::run(*run.files, {"agenda", "--from", from, "--days", std::to_string(count), "--brief", "MEMLETS.DAT"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
      // The date fills columns 0 to 9, the time 12 to 16, and the description starts at 19, so a
      // line with one character of description has length 20. The check also keeps the substr
      // calls below in range.
      ASSERT_GE(line.size(), 20u) << line;
      // Cuts the listing's form of the day out of the line: 2027-01-15 becomes "270115".
      const std::string yymmdd = line.substr(2, 2) + line.substr(5, 2) + line.substr(8, 2);
      // An unknown description yields an empty number, which the next check turns into a failure.
      const std::string number = number_of[line.substr(19)];
      ASSERT_FALSE(number.empty()) << line;
      agenda[yymmdd].push_back(line.substr(12, 5) + number);
    }
  }
  std::size_t compared_days = 0, compared_memlets = 0;
  for (const auto& [yymmdd, keys] : listed) {
    // Looking up a day the agenda did not print adds an empty list for it. Days without memlets
    // therefore compare as equal, and after the loop the agenda's map holds at least every listed
    // day. The size comparison below relies on this and must stay after the loop: it can then
    // differ only by days the listing lacks.
    EXPECT_EQ(agenda[yymmdd], keys) << "day " << yymmdd;
    ++compared_days;
    compared_memlets += keys.size();
  }
  EXPECT_EQ(agenda.size(), listed.size()) << "the agenda lists no day the listing does not";
  // Ninety-nine years of 365 days and 25 leap days, 2000 to 2096, make 36160.
  EXPECT_EQ(compared_days, 36160u);
  EXPECT_GT(compared_memlets, 150000u) << "the table falls on many days";
  for (const char* dated : {"270115", "000101", "850101", "980101"})
    EXPECT_FALSE(listed[dated].empty()) << "memlets of " << dated << " are listed";
}

// Gives an empty string on success and the message otherwise, so that a caller comparing with ""
// prints the reason. File names go to the shell as they are, relative to the current directory.
std::string run_python(const std::string& arguments, const std::string& input_file, const std::string& output_file) {
  const std::string command = std::string("/usr/bin/python3 ") + GOMEMLET_SOURCE_DIR + "/tests/tool/expand_rrule.py " +
                              arguments + " < " + input_file + " > " + output_file;
  return std::system(command.c_str()) == 0 ? "" : "python3 with dateutil is needed (scripts/install-deps.sh)";
}

TEST(AgendaProof, From2000To2100TheAgendaGivesTheDaysOfTheExportedRules) {
  // A given year means 19YY: those memlets fall on nothing here, and their
  // rules end with their year.
  const std::vector<MemletValues> memlets = memlet_table({"^^", "99"});
  test::TempDir dir;
  const IcsCalendar calendar;
  std::ofstream rules("rules.txt");
  for (const MemletValues& v : memlets) {
    MemletRecord m;
    m.load(test::memlet_bytes(v));
    const IcsRecurrence r = ics_recurrence(m, calendar);
    // A skipped memlet has no line in the rules file and so no expansion. Its lookup in the
    // comparison below gives an empty string, which matches only if the agenda never listed it.
    if (!r.first) continue;  // no day at all: the agenda must agree below
    // One line per memlet, with tabs between number, start and rule. The third column stays empty
    // for a memlet that falls on a single day.
    rules << v.number << '\t' << ics_dtstart(m, *r.first) << '\t' << (r.single ? "" : "RRULE:" + r.rrule) << '\n';
  }
  // Closing writes out the buffered lines before Python reads the file; the heading days are
  // closed for the same reason.
  rules.close();
  ASSERT_EQ(run_python("20000101 21001231", "rules.txt", "days.txt"), "");
  // Holds each number's days as the script wrote them, the text after the first tab of its line.
  std::map<std::string, std::string> expanded;
  {
    std::ifstream in("days.txt");
    std::string line;
    while (std::getline(in, line)) expanded[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
  }

  std::map<std::string, std::string> agenda_days_of;
  std::ofstream heading_days("heading_days.txt");
  std::vector<std::pair<std::string, std::string>> headings;
  const chr::sys_days last = chr::year{2100} / 12 / 31;
  for (chr::sys_days start = chr::year{2000} / 1 / 1; start <= last; start += chr::days{366}) {
    const int count = static_cast<int>(std::min<long>(366, (last - start).count() + 1));
    Agenda agenda(agenda_days(start, count));
    for (const MemletValues& v : memlets) agenda.add(test::memlet_bytes(v));
    const auto by_day = agenda.by_day();
    for (std::size_t i = 0; i < agenda.days().size(); ++i) {
      const std::string day = yyyymmdd(agenda.days()[i]);
      for (std::string_view r : by_day[i]) {
        // The days are walked forwards, so each memlet's list grows in date order, as in
        // "20000101,20000108". It is compared as text with the expansion, so a missing, doubled or
        // misplaced day shows up.
        std::string& days = agenda_days_of[std::string(r.substr(0, 6))];
        if (!days.empty()) days += ',';
        days += day;
      }
      // The day goes to the file and its heading to the vector in the same step, so line i of
      // Python's answer belongs to headings[i].
      heading_days << day << '\n';
      headings.emplace_back(day, agenda_heading(agenda.days()[i]));
    }
  }
  heading_days.close();
  std::size_t falling = 0;
  for (const MemletValues& v : memlets) {
    EXPECT_EQ(agenda_days_of[v.number], expanded[v.number]) << "memlet " << v.number << " " << v.day << " " << v.date;
    if (!agenda_days_of[v.number].empty()) ++falling;
  }
  // Two empty results also agree, so this makes sure that many memlets were really compared.
  EXPECT_GT(falling, 400u) << "the table falls on days";

  ASSERT_EQ(run_python("--headings", "heading_days.txt", "headings.txt"), "");
  std::ifstream in("headings.txt");
  std::string line;
  std::size_t i = 0;
  while (std::getline(in, line)) {
    // Guards the index when Python answers with too many lines; the final count catches too few.
    ASSERT_LT(i, headings.size());
    EXPECT_EQ(line.substr(0, 8), headings[i].first);
    EXPECT_EQ("            THINGS TO DO FOR " + line.substr(9), headings[i].second);
    ++i;
  }
  // 101 years of 365 days and 25 leap days make 36890, as 2100 is not a leap year.
  EXPECT_EQ(i, 36890u);
}

TEST(Agenda, HeadingsAndFirstLinesAreTheReports) {
  // The report's own heading and detail routines, for every day of the
  // listing's years and a table of numbers and times.
  WorkRecord work;
  for (chr::sys_days d = chr::year{1986} / 1 / 1; d <= chr::sys_days{chr::year{1998} / 12 / 31}; d += chr::days{1}) {
    const AgendaDay day = agenda_day(d);
    work.weekday_name = day.day.weekday_name;
    work.work_month = day.day.date_month;
    work.work_day = day.day.date_day;
    work.work_year = day.day.date_year;
    // The report's line is padded with blanks to its full width while the agenda's heading is not,
    // so the trailing blanks come off before comparing.
    std::string heading = heading_line(work).str();
    while (heading.back() == ' ') heading.pop_back();
    ASSERT_EQ(agenda_heading(day), heading) << work.date();
  }
  for (const char* number : {"000001", "000042", "012345", "100007", "000000", "099999"}) {
    for (const char* time : {"", "09:05", "10:00", "00:00", "24:59"}) {
      const std::string record = test::memlet_bytes({number, time, "", "^^^^^^", "Text of line one"});
      WorkRecord w;
      w.work_number.assign(number);
      // The time is taken from the record, not from the table, so a missing time reaches the
      // report's routine in its stored five-character form.
      w.work_time.assign(record.substr(6, 5));
      Field<74> line;
      put_number_and_time(w, line);
      std::string expected = line.str();
      // Copies the 16 characters of text over the blanks from offset 24, with no terminator, so
      // the rest of the 74-character line stays as the routine left it and the full width is
      // compared.
      std::string("Text of line one").copy(expected.data() + 24, 16);
      EXPECT_EQ(agenda_first_line(record), expected) << number << " " << time;
    }
  }
}

}  // namespace
}  // namespace gm::tool
