// Every exported DTSTART and RRULE, expanded by python3-dateutil, gives
// exactly the days on which the listing puts the memlet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "records/memlet_falls_on.h"
#include "support/calendar_days.h"
#include "support/fakes.h"
#include "tool/ics_export.h"

namespace gm::tool {
namespace {

using test::CalendarDays;

// Holds the calendar export against two measures: a second reading of its rules, and strings
// written out by hand. For the first, a table of made-up memlets goes two ways: memlet_falls_on
// picks their days from CalendarDays, and ics_recurrence turns them into rules that a Python
// script expands from rules.txt into days.txt. The two sets of days are then compared as text,
// matched by memlet number. The remaining tests need no script: they pin single rules, the
// escaping and folding of text, and the lines of a whole event.
MemletRecord make_memlet(int n, const std::string& time, const std::string& day_field, const std::string& mmddyy) {
  MemletRecord m;
  m.fill(' ');
  char number[16];
  std::snprintf(number, sizeof number, "%06d", n);
  m.memlet_number.assign(number);
  if (!time.empty()) {
    m.time_hour.assign(time.substr(0, 2));
    m.time_separator.assign(":");
    m.time_minute.assign(time.substr(3, 2));
  }
  m.weekday.assign(day_field.substr(0, 3));
  m.week_of_month[0] = day_field.size() > 3 ? day_field[3] : ' ';
  m.date_month.assign(mmddyy.substr(0, 2));
  m.date_day.assign(mmddyy.substr(2, 2));
  m.date_year.assign(mmddyy.substr(4, 2));
  m.description_length.assign("004");
  m.description.assign("test");
  return m;
}

// lowest_year: the lowest two-digit year of the random memlets.
std::vector<MemletRecord> memlet_table(const std::vector<std::string>& years, int lowest_year) {
  std::vector<MemletRecord> out;
  int n = 0;
  // These 12 fields are crossed with 5 months, 6 days and the caller's years: four years give 12 *
  // 5 * 6 * 4 = 1440 memlets. Some can fall on no day, such as those of 02/31, and the comparison
  // needs them to see that such memlets are left out.
  const std::vector<std::string> day_fields = {"    ", "MON^", "MON1", "MON5", "TUE2", "WED3", "THU4",
                                               "FRI^", "FRI5", "SAT1", "SUN^", "SUN5"};
  const std::vector<std::string> months = {"^^", "01", "02", "09", "12"};
  const std::vector<std::string> days = {"^^", "01", "08", "13", "29", "31"};
  for (const auto& f : day_fields)
    for (const auto& m : months)
      for (const auto& d : days)
        for (const auto& y : years) {
          ++n;
          // The time goes round with n: memlet 1 has none, memlet 2 has 24:15, an hour that a
          // DTSTART cannot hold, and memlet 3 has 09:30.
          const std::string time = n % 3 == 0 ? "09:30" : n % 3 == 1 ? "" : "24:15";
          out.push_back(make_memlet(n, time, f, m + d + y));
        }
  // Random ones over every form the entry screens accept.
  std::mt19937 rng(1987);
  const char* weekdays[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
  auto two = [](int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return std::string(b);
  };
  for (int i = 0; i < 400; ++i) {
    std::string f = "    ";
    // One field in three stays blank; the others get a weekday and either a week from 1 to 5 or
    // the wildcard.
    if (rng() % 3 != 0) f = std::string(weekdays[rng() % 7]) + "12345^"[rng() % 6];
    const std::string m = rng() % 3 == 0 ? "^^" : two(1 + static_cast<int>(rng() % 12));
    // The day is drawn without regard to the month, so dates such as 02/30 can come up here as
    // well.
    const std::string d = rng() % 3 == 0 ? "^^" : two(1 + static_cast<int>(rng() % 31));
    // Years run from lowest_year to 99: with 86 the remainder is 0 to 13, giving 86 to 99, and
    // with 0 it gives 00 to 99.
    const std::string y =
        rng() % 2 == 0 ? "^^" : two(lowest_year + static_cast<int>(rng() % static_cast<unsigned>(100 - lowest_year)));
    // The remainder of 25 lets the hour reach 24, so times like 24:15 are drawn too.
    const std::string time = rng() % 2 == 0 ? "" : two(static_cast<int>(rng() % 25)) + ":" + two(static_cast<int>(rng() % 60));
    out.push_back(make_memlet(++n, time, f, m + d + y));
  }
  return out;
}

// Joins the listing's days for one memlet in the order of the calendar, as in 19861225,19871225.
// The script's output is compared with this as plain text, so separator, order and eight-digit
// dates must agree on both sides. A memlet that falls on no day gives an empty string.
std::string listing_days_of(const MemletRecord& m, const CalendarDays& calendar, Century century) {
  // The listing's own calendar of the century's years.
  std::string out;
  for (const ListingDay& d : calendar.days) {
    if (!memlet_falls_on(m, d)) continue;
    if (!out.empty()) out += ',';
    out += std::string(century_digits(century)) + d.date_year.str() + d.date_month.str() + d.date_day.str();
  }
  return out;
}

// Every rule exported from a file of the century, expanded by dateutil over
// the listing's years, gives the listing's days.
void expect_rules_give_the_listings_days(Century century, const std::vector<MemletRecord>& memlets,
                                         const std::string& first, const std::string& last) {
  const CalendarDays calendar(century);
  const IcsCalendar ics_calendar;
  test::TempDir dir;
  std::ofstream in("rules.txt");
  std::map<std::string, std::string> expected;
  std::map<std::string, std::string> exported;
  int none = 0;
  for (const MemletRecord& m : memlets) {
    const std::string id = m.memlet_number.str();
    // The 0 stands for no end, so a memlet with a wildcard year can give an endless rule; the
    // first and last days handed to the script bound its expansion.
    const IcsRecurrence r = ics_recurrence(m, ics_calendar, 0, century);
    const std::string days = listing_days_of(m, calendar, century);
    if (!r.first) {
      EXPECT_EQ(days, "") << id << " is left out but falls on days";
      ++none;
      continue;
    }
    // A single day has no rule, and its line in rules.txt keeps the second tab with nothing after
    // it.
    const std::string rrule = r.single ? "" : "RRULE:" + r.rrule;
    exported[id] = ics_dtstart(m, *r.first) + " " + rrule;
    in << id << '\t' << ics_dtstart(m, *r.first) << '\t' << rrule << '\n';
    // The days may be empty even though there is a first day: FRI^ on 02/29 starts in 2008, past
    // the years of a century-19 listing. Such a memlet still needs its line in days.txt.
    expected[id] = days;
  }
  // Closing writes out what the stream still buffers; the script, run next, could otherwise read a
  // cut-off rules.txt.
  in.close();
  ASSERT_GT(none, 0) << "the table holds memlets that fall on no day";
  const std::string command = std::string("/usr/bin/python3 ") + GOMEMLET_SOURCE_DIR +
                              "/tests/tool/expand_rrule.py " + first + " " + last + " < rules.txt > days.txt";
  ASSERT_EQ(std::system(command.c_str()), 0) << "python3 with dateutil is needed (scripts/install-deps.sh)";
  std::ifstream out("days.txt");
  std::string line;
  std::size_t compared = 0;
  while (std::getline(out, line)) {
    const auto tab = line.find('\t');
    const std::string id = line.substr(0, tab);
    EXPECT_EQ(line.substr(tab + 1), expected[id]) << "memlet " << id << ": " << exported[id];
    ++compared;
  }
  // The loop checks just the lines that were printed, so an empty days.txt would pass without this
  // count.
  EXPECT_EQ(compared, expected.size());
}

TEST(IcsRecurrence, DateutilExpandsEveryRuleToTheListingsDays) {
  // 86 and 99 are the first and last years of the range, and 88 is a leap year, which gives the
  // 02/29 memlets a dated year with a real day.
  expect_rules_give_the_listings_days(Century::c19, memlet_table({"^^", "86", "88", "99"}, 86), "19860101",
                                      "19991231");
}

// In a century-20 file a dated memlet's rule ends in its 20YY, and a
// wildcard one starts on its first day from 1 January 2000.
TEST(IcsRecurrence, DateutilExpandsEveryRuleOfACenturyTwentyFileToTheListingsDays) {
  expect_rules_give_the_listings_days(Century::c20, memlet_table({"^^", "00", "04", "27", "99"}, 0), "20000101",
                                      "20991231");
}

TEST(IcsRecurrence, KnownMemletsGetTheirUsualRules) {
  const IcsCalendar calendar;
  struct Case {
    std::string day_field, date;
    int until;  // --until, 0 for none
    std::string rrule;
  };
  // A wildcard year recurs without end unless --until gives one; a given
  // year ends with itself, --until or not.
  const std::vector<Case> cases = {
      {"    ", "1225^^", 0, "FREQ=YEARLY;BYMONTH=12;BYMONTHDAY=25"},
      {"    ", "1225^^", 2030, "FREQ=YEARLY;BYMONTH=12;BYMONTHDAY=25;UNTIL=20301231"},
      {"TUE2", "^^^^^^", 0, "FREQ=MONTHLY;BYDAY=2TU"},
      {"FRI5", "^^^^^^", 1999, "FREQ=MONTHLY;BYDAY=5FR;UNTIL=19991231"},
      {"FRI^", "^^13^^", 0, "FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13"},
      {"MON1", "09^^^^", 0, "FREQ=MONTHLY;BYMONTH=9;BYDAY=1MO"},
      {"    ", "^^^^87", 0, "FREQ=DAILY;UNTIL=19871231"},
      {"    ", "^^^^87", 2030, "FREQ=DAILY;UNTIL=19871231"},
      {"    ", "^^15^^", 0, "FREQ=MONTHLY;BYMONTHDAY=15"},
  };
  for (const Case& c : cases) {
    // These memlets have no time, so UNTIL is a bare date; with a time it also carries T235959, as
    // the event test below shows.
    const IcsRecurrence r = ics_recurrence(make_memlet(1, "", c.day_field, c.date), calendar, c.until);
    ASSERT_TRUE(r.first.has_value()) << c.date;
    EXPECT_FALSE(r.single);
    EXPECT_EQ(r.rrule, c.rrule) << c.day_field << " " << c.date << " until " << c.until;
  }
  // 07/04/86 with FRI^ is one day, a Friday: no rule at all.
  const IcsRecurrence one = ics_recurrence(make_memlet(1, "", "FRI^", "070486"), calendar);
  ASSERT_TRUE(one.first.has_value());
  EXPECT_TRUE(one.single);
  EXPECT_EQ(ics_dtstart(make_memlet(1, "", "FRI^", "070486"), *one.first), "DTSTART;VALUE=DATE:19860704");
  EXPECT_FALSE(ics_recurrence(make_memlet(1, "", "WED^", "070486"), calendar).first.has_value());
  EXPECT_FALSE(ics_recurrence(make_memlet(1, "", "    ", "0231^^"), calendar).first.has_value());
  // Friday 29 February first comes in 2008: after the listing's years, so
  // it starts there; with an end before it, it falls on no day at all.
  const MemletRecord leap_friday = make_memlet(1, "", "FRI^", "0229^^");
  const IcsRecurrence leap = ics_recurrence(leap_friday, calendar);
  ASSERT_TRUE(leap.first.has_value());
  EXPECT_EQ(ics_dtstart(leap_friday, *leap.first), "DTSTART;VALUE=DATE:20080229");
  EXPECT_EQ(leap.rrule, "FREQ=YEARLY;BYMONTH=2;BYDAY=FR;BYMONTHDAY=29");
  EXPECT_FALSE(ics_recurrence(leap_friday, calendar, 2000).first.has_value());
  // One day before the end is one day, with or without a rule's shape.
  EXPECT_TRUE(ics_recurrence(leap_friday, calendar, 2035).single);
}

TEST(IcsText, EscapesAndFoldsAt75OctetsBetweenCharacters) {
  EXPECT_EQ(ics_escape_text("a,b;c\\d\ne"), "a\\,b\\;c\\\\d\\ne");
  // The name and the x's take 12 + 60 = 72 octets, the first two-byte character octets 73 and 74,
  // the second 75 and 76. A cut at exactly 75 would split that second character, so the fold has
  // to come one octet earlier.
  const std::string line = "DESCRIPTION:" + std::string(60, 'x') + "\xC3\xBC\xC3\xBC" + std::string(80, 'y');
  const std::string folded = ics_fold(line);
  std::istringstream pieces(folded);
  std::string piece, joined;
  bool first = true;
  while (std::getline(pieces, piece)) {
    ASSERT_FALSE(piece.empty());
    ASSERT_EQ(piece.back(), '\r');
    piece.pop_back();
    // The CR is already off here, but the leading space of a continuation piece is still on and
    // counts towards the 75.
    EXPECT_LE(piece.size(), 75u);
    if (!first) {
      ASSERT_EQ(piece[0], ' ');
      piece.erase(0, 1);
    }
    // No piece starts with a UTF-8 continuation byte.
    if (!piece.empty()) {
      EXPECT_NE(static_cast<unsigned char>(piece[0]) & 0xC0, 0x80);
    }
    joined += piece;
    first = false;
  }
  EXPECT_EQ(joined, line);
}

TEST(IcsEvent, HoldsUidSummaryDescriptionAndTheTime) {
  const IcsCalendar calendar;
  MemletRecord m = make_memlet(42, "09:05", "    ", "1225^^");
  // The first row is 12 characters and 38 blanks, 50 in all. The export drops the blanks, puts a
  // line break before the second row, takes the first row alone as the summary, and turns the byte
  // 0x81 into a two-byte UTF-8 character.
  const std::string text = std::string("Christmas, \x81") + std::string(38, ' ') + "second line";
  m.description_length.assign(std::to_string(text.size()));
  m.description.assign(text);
  const auto event = ics_event(m, calendar, "MY FILE.DAT", "20000101T000000Z");
  ASSERT_TRUE(event.has_value());
  EXPECT_NE(event->find("UID:000042-MY%20FILE.DAT@gomemlet\r\n"), std::string::npos) << *event;
  // The year is a wildcard, so the event starts on the first 25 December of the calendar's years,
  // in 1986.
  EXPECT_NE(event->find("DTSTART:19861225T090500\r\n"), std::string::npos) << *event;
  EXPECT_NE(event->find("RRULE:FREQ=YEARLY;BYMONTH=12;BYMONTHDAY=25\r\n"), std::string::npos) << *event;
  const auto ending = ics_event(m, calendar, "MY FILE.DAT", "20000101T000000Z", 2040);
  ASSERT_TRUE(ending.has_value());
  EXPECT_NE(ending->find("RRULE:FREQ=YEARLY;BYMONTH=12;BYMONTHDAY=25;UNTIL=20401231T235959\r\n"),
            std::string::npos) << *ending;
  EXPECT_NE(event->find("SUMMARY:Christmas\\, \xC3\xBC\r\n"), std::string::npos) << *event;
  EXPECT_NE(event->find("DESCRIPTION:Christmas\\, \xC3\xBC\\nsecond line\r\n"), std::string::npos) << *event;

  // An hour of 24 does not fit a DTSTART, so the event becomes an all-day one and the time travels
  // in a property of its own.
  MemletRecord late = make_memlet(43, "24:15", "    ", "1225^^");
  const auto late_event = ics_event(late, calendar, "F", "20000101T000000Z");
  ASSERT_TRUE(late_event.has_value());
  EXPECT_NE(late_event->find("DTSTART;VALUE=DATE:19861225\r\n"), std::string::npos);
  EXPECT_NE(late_event->find("X-GOMEMLET-TIME:24:15\r\n"), std::string::npos);
}

}  // namespace
}  // namespace gm::tool
