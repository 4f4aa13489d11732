// Each event form the import knows, with the memlets it must give, and
// every form it must refuse, with the reason it gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import_support.h"

namespace gm::tool::testing {
namespace {

using Lines = std::vector<std::string>;
using Memlets = std::vector<std::string>;

// Feeds small calendars of one event through import_first_event and compares the outcome with a
// table. Each Case holds the event's lines and either the memlets expected or a part of the
// refusal's reason; one parameterised test reads them all, whether they stand under OneTime, Rules
// or Refused. Two further tests cover what the table does not: a local zone whose offset changes
// within the year, and the words in which an imported event is reported. Expected memlets are
// written as time, weekday with week, and date, with - for a blank time or weekday and ^ for a
// wildcard.
constexpr long hours = 3600;
// Gives the zone two offsets, +01:00 for standard time and +02:00 for daylight time. The cases
// that end a rule in UTC depend on both, since the same UNTIL can fall before or after the event's
// local time according to which one applies.
const std::string berlin =
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
    "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\n"
    "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

// The cases fill this by position and leave off trailing fields that keep their defaults, so a new
// field belongs at the end: one put in between would shift the values of the cases after it. The
// defaults stand for a century-19 file, a local zone at UTC and no VTIMEZONE.
struct Case {
  // Also becomes part of the gtest name, so it must be unique within its suite and made of letters
  // and digits.
  const char* name;
  Lines lines;
  Memlets memlets;           // what it gives, in order; empty: refused
  std::string refused = "";  // the reason, or a part of it
  Century century = Century::c19;
  // In seconds east of UTC. With 2 * hours, 23:30 UTC on 01/15/87 becomes 01:30 on 01/16/87; with
  // -5 * hours, 01:30 UTC on 01/01/87 becomes 20:30 on 12/31/86. A time with a TZID or with no
  // zone at all is not moved.
  long zone = 0;             // the local zone's offset
  std::string before = "";   // components before the event
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Case;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Needs no state of its own: the calendar is built anew from the parameter in each run of the
// test.
class EventForms : public ::testing::TestWithParam<Case> {};

// The expected memlets decide which way a case goes: an empty list means the event must be
// refused, anything else that it must be imported. A refused case can therefore stand in any of
// the suites, as several do among the one-time events.
TEST_P(EventForms, GiveTheirMemletsOrTheirReason) {
  const Case& c = GetParam();
  const EventResult r = import_first_event(one_event_calendar(c.lines, c.before), c.century, c.zone);
  if (c.memlets.empty()) {
    // Stops here on a wrong import, because the refusal checked below would then have nothing to
    // tell.
    ASSERT_FALSE(r.imported) << "imported as " << ::testing::PrintToString(r.memlets);
    // Looks for a part of the reason, so that a case can name just the piece that matters, such as
    // the offending RRULE part.
    EXPECT_NE(r.refusal.reason.find(c.refused), std::string::npos) << r.refusal.reason;
    // The refusal must also point to a line; which one is not checked.
    EXPECT_GT(r.refusal.line, 0);
  } else {
    ASSERT_TRUE(r.imported) << r.refusal.reason;
    // Compares whole lists, so the number of memlets and their order count as well as their text.
    EXPECT_EQ(r.memlets, c.memlets);
  }
}

// NoDtstart uses this line alone, which leaves the absent DTSTART as the event's one fault.
const Lines title = {"SUMMARY:x"};
// Works on its own copy and puts the title after the given lines, so each case spells out just
// what it is about. LowerCaseNames brings a summary of its own and does without this.
Lines with(Lines lines) {
  lines.insert(lines.end(), title.begin(), title.end());
  return lines;
}

// An all-day DTEND is the first day no longer covered: 07/01 to 07/04 gives three memlets, and P2D
// from 12/31/87 gives two, the second in 1988. An event with a time gives one memlet at its start,
// however long it lasts, and its seconds are dropped, so 09:30:45 becomes 09:30. Years are checked
// for each day: an event from 12/31/99 to 01/01/00 is refused whole, with no memlet for the day
// that would fit.
INSTANTIATE_TEST_SUITE_P(
    OneTime, EventForms,
    ::testing::Values(
        Case{"Date", with({"DTSTART;VALUE=DATE:19870115"}), {"- - 01/15/87"}},
        Case{"DateWithoutValueParameter", with({"DTSTART:19870115"}), {"- - 01/15/87"}},
        Case{"FloatingTime", with({"DTSTART:19870115T093045"}), {"09:30 - 01/15/87"}},
        Case{"TzidTimeAsWritten", with({"DTSTART;TZID=Europe/Berlin:19870115T093000"}), {"09:30 - 01/15/87"}, "",
             Century::c19, 5 * hours, berlin},
        Case{"QuotedTzid", with({"DTSTART;TZID=\"America/New_York\":19870115T070000"}), {"07:00 - 01/15/87"}},
        Case{"UtcToLocalAcrossMidnight", with({"DTSTART:19870115T233000Z"}), {"01:30 - 01/16/87"}, "",
             Century::c19, 2 * hours},
        Case{"UtcToLocalWest", with({"DTSTART:19870101T013000Z"}), {"20:30 - 12/31/86"}, "", Century::c19,
             -5 * hours},
        Case{"AllDayOverThreeDays", with({"DTSTART;VALUE=DATE:19870701", "DTEND;VALUE=DATE:19870704"}),
             {"- - 07/01/87", "- - 07/02/87", "- - 07/03/87"}},
        Case{"AllDayByDuration", with({"DTSTART;VALUE=DATE:19871231", "DURATION:P2D"}),
             {"- - 12/31/87", "- - 01/01/88"}},
        Case{"AllDayOfOneDay", with({"DTSTART;VALUE=DATE:19870701", "DTEND;VALUE=DATE:19870702"}),
             {"- - 07/01/87"}},
        Case{"TimedOverDaysKeepsItsStart", with({"DTSTART:19870701T220000", "DTEND:19870703T100000"}),
             {"22:00 - 07/01/87"}},
        Case{"GomemletTime", with({"DTSTART;VALUE=DATE:19870115", "X-GOMEMLET-TIME:24:15"}),
             {"24:15 - 01/15/87"}},
        Case{"LowerCaseNames", {"dtstart;value=date:19870115", "summary:x"}, {"- - 01/15/87"}},
        Case{"CenturyTwenty", with({"DTSTART;VALUE=DATE:20270115"}), {"- - 01/15/27"}, "", Century::c20},
        Case{"CenturyTwentyYear2000", with({"DTSTART:20000101T000000"}), {"00:00 - 01/01/00"}, "",
             Century::c20},
        Case{"AnotherCentury", with({"DTSTART;VALUE=DATE:20270115"}), {}, "is in 2027, and the memlet file holds the years 1986 to 1999"},
        Case{"BeforeTheFirstYear", with({"DTSTART;VALUE=DATE:19851231"}), {}, "is in 1985"},
        Case{"NineteenNinetyNineInCenturyTwenty", with({"DTSTART;VALUE=DATE:19991231"}), {},
             "the memlet file holds the years 2000 to 2099", Century::c20},
        Case{"SeveralDaysIntoAnotherCentury", with({"DTSTART;VALUE=DATE:19991231", "DTEND;VALUE=DATE:20000102"}), {},
             "is in 2000"},
        Case{"NoDtstart", title, {}, "no DTSTART"},
        Case{"BadDtstart", with({"DTSTART:19870230"}), {}, "DTSTART:19870230 is not a date or a date-time"},
        Case{"DateWithATime", with({"DTSTART;VALUE=DATE:19870115T090000"}), {}, "is not a date"},
        Case{"BadGomemletTime", with({"DTSTART;VALUE=DATE:19870115", "X-GOMEMLET-TIME:25:00"}), {},
             "is not a time a memlet holds"},
        Case{"GomemletTimeWithATime", with({"DTSTART:19870115T090000", "X-GOMEMLET-TIME:24:15"}), {},
             "goes with a DTSTART that is a date"},
        Case{"Exdate", with({"DTSTART:19870115T090000", "EXDATE:19870122T090000"}), {}, "EXDATE"},
        Case{"Rdate", with({"DTSTART:19870115T090000", "RDATE:19870122T090000"}), {}, "RDATE"},
        Case{"LineThatCannotBeRead", with({"DTSTART:19870115", "NOT A LINE"}), {}, "cannot be read as NAME:VALUE"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lists in a rule multiply: months 1 and 7 with days 1 and 15 give four memlets. What a rule
// leaves out comes from DTSTART, as the weekday of a plain weekly rule does. An UNTIL becomes a
// year when it cuts off nothing of that year and lets in nothing of the next: for Mondays of 1987,
// whose last is 12/28, anything from that day to 01/03/88 will do. For Asia/Tokyo, without a
// VTIMEZONE, noon UTC on 01/03/88 is before 09:00 on 01/04 at any real offset, so it passes.
INSTANTIATE_TEST_SUITE_P(
    Rules, EventForms,
    ::testing::Values(
        Case{"Daily", with({"DTSTART;VALUE=DATE:19870101", "RRULE:FREQ=DAILY"}), {"- - ^^/^^/^^"}},
        Case{"WeekdaysOfAStandup", with({"DTSTART:19870105T091500", "RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR"}),
             {"09:15 MON^ ^^/^^/^^", "09:15 TUE^ ^^/^^/^^", "09:15 WED^ ^^/^^/^^", "09:15 THU^ ^^/^^/^^",
              "09:15 FRI^ ^^/^^/^^"}},
        Case{"WeeklyOnDtstartsWeekday", with({"DTSTART;VALUE=DATE:19870115", "RRULE:FREQ=WEEKLY;WKST=SU"}),
             {"- THU^ ^^/^^/^^"}},
        Case{"MonthlyByMonthDay", with({"DTSTART;VALUE=DATE:19870115", "RRULE:FREQ=MONTHLY;BYMONTHDAY=15"}),
             {"- - ^^/15/^^"}},
        Case{"MonthlyOnDtstartsDay", with({"DTSTART;VALUE=DATE:19870131", "RRULE:FREQ=MONTHLY;INTERVAL=1"}),
             {"- - ^^/31/^^"}},
        Case{"MonthlyNthWeekday", with({"DTSTART;VALUE=DATE:19870113", "RRULE:FREQ=MONTHLY;BYDAY=2TU"}),
             {"- TUE2 ^^/^^/^^"}},
        Case{"MonthlyFifthWeekday", with({"DTSTART;VALUE=DATE:19870130", "RRULE:FREQ=MONTHLY;BYDAY=+5FR"}),
             {"- FRI5 ^^/^^/^^"}},
        Case{"MonthlyEveryWeekday", with({"DTSTART;VALUE=DATE:19870106", "RRULE:FREQ=MONTHLY;BYDAY=TU"}),
             {"- TUE^ ^^/^^/^^"}},
        Case{"YearlyByMonthAndDay", with({"DTSTART;VALUE=DATE:19871225", "RRULE:FREQ=YEARLY;BYMONTH=12;BYMONTHDAY=25"}),
             {"- - 12/25/^^"}},
        Case{"YearlyOnDtstartsDate", with({"DTSTART;VALUE=DATE:19880229", "RRULE:FREQ=YEARLY"}), {"- - 02/29/^^"}},
        Case{"YearlyByMonthOnDtstartsDay",
             with({"DTSTART;VALUE=DATE:19870315", "RRULE:FREQ=YEARLY;BYMONTH=3,9"}), {"- - 03/15/^^", "- - 09/15/^^"}},
        Case{"YearlyByMonthDayIsEveryMonth", with({"DTSTART;VALUE=DATE:19870113", "RRULE:FREQ=YEARLY;BYMONTHDAY=13"}),
             {"- - ^^/13/^^"}},
        Case{"YearlyNthWeekdayOfAMonth",
             with({"DTSTART;VALUE=DATE:19871126", "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=4TH"}), {"- THU4 11/^^/^^"}},
        Case{"YearlyNthWeekdayOfTheYear", with({"DTSTART;VALUE=DATE:19870105", "RRULE:FREQ=YEARLY;BYDAY=1MO"}),
             {"- MON1 01/^^/^^"}},
        Case{"YearlyEveryWeekdayOfAMonth", with({"DTSTART;VALUE=DATE:19870106", "RRULE:FREQ=YEARLY;BYMONTH=1;BYDAY=TU"}),
             {"- TUE^ 01/^^/^^"}},
        Case{"FridayTheThirteenth", with({"DTSTART;VALUE=DATE:19870213", "RRULE:FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13"}),
             {"- FRI^ ^^/13/^^"}},
        Case{"FridayTheThirteenthYearly",
             with({"DTSTART;VALUE=DATE:19870213", "RRULE:FREQ=YEARLY;BYMONTHDAY=13;BYDAY=FR"}), {"- FRI^ ^^/13/^^"}},
        Case{"DailyOnWeekdays", with({"DTSTART:19870103T100000", "RRULE:FREQ=DAILY;BYDAY=SA,SU"}),
             {"10:00 SAT^ ^^/^^/^^", "10:00 SUN^ ^^/^^/^^"}},
        Case{"OneMemletPerCombination",
             with({"DTSTART;VALUE=DATE:19870101", "RRULE:FREQ=YEARLY;BYMONTH=1,7;BYMONTHDAY=1,15"}),
             {"- - 01/01/^^", "- - 01/15/^^", "- - 07/01/^^", "- - 07/15/^^"}},
        Case{"MonthlyWeekdaysAndDays",
             with({"DTSTART;VALUE=DATE:19870302", "RRULE:FREQ=MONTHLY;BYMONTHDAY=1,2;BYDAY=MO,1TU"}),
             {"- MON^ ^^/01/^^", "- TUE1 ^^/01/^^", "- MON^ ^^/02/^^", "- TUE1 ^^/02/^^"}},
        // The forms the ics command writes.
        Case{"ExportedDailyInAMonth", with({"DTSTART;VALUE=DATE:19860201", "RRULE:FREQ=DAILY;BYMONTH=2"}),
             {"- - 02/^^/^^"}},
        Case{"ExportedWeeklyInAMonth", with({"DTSTART;VALUE=DATE:19860207", "RRULE:FREQ=WEEKLY;BYMONTH=2;BYDAY=FR"}),
             {"- FRI^ 02/^^/^^"}},
        Case{"ExportedMonthlyNthInAMonth",
             with({"DTSTART;VALUE=DATE:19860311", "RRULE:FREQ=MONTHLY;BYMONTH=3;BYDAY=2TU"}), {"- TUE2 03/^^/^^"}},
        Case{"ExportedYearlyWeekdayAndDay",
             with({"DTSTART;VALUE=DATE:19960229", "RRULE:FREQ=YEARLY;BYMONTH=2;BYDAY=TH;BYMONTHDAY=29"}),
             {"- THU^ 02/29/^^"}},
        Case{"ExportedMonthlyWeekdayAndDay",
             with({"DTSTART:19860915T083000", "RRULE:FREQ=MONTHLY;BYDAY=MO;BYMONTHDAY=15"}), {"08:30 MON^ ^^/15/^^"}},
        Case{"ExportedYearOfOneYear", with({"DTSTART;VALUE=DATE:19870105", "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=19871231"}),
             {"- MON^ ^^/^^/87"}},
        Case{"ExportedTimedYearOfOneYear",
             with({"DTSTART:19870105T090000", "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=19871231T235959"}),
             {"09:00 MON^ ^^/^^/87"}},
        Case{"ExportedGomemletTimeRule",
             with({"DTSTART;VALUE=DATE:19861225", "RRULE:FREQ=YEARLY;BYMONTH=12;BYMONTHDAY=25", "X-GOMEMLET-TIME:24:59"}),
             {"24:59 - 12/25/^^"}},
        Case{"UntilInCenturyTwenty",
             with({"DTSTART;VALUE=DATE:20270104", "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=20271231"}), {"- MON^ ^^/^^/27"}, "",
             Century::c20},
        Case{"RuleInCenturyTwentyFromAnyYear", with({"DTSTART;VALUE=DATE:19871225", "RRULE:FREQ=YEARLY"}),
             {"- - 12/25/^^"}, "", Century::c20},
        // UNTIL may lie anywhere from the year's last day to before the next one.
        Case{"UntilBeforeTheNextYearsFirstDay",
             with({"DTSTART;VALUE=DATE:19870105", "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=19880103"}), {"- MON^ ^^/^^/87"}},
        Case{"UntilOnTheYearsLastDay",
             with({"DTSTART;VALUE=DATE:19870105", "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=19871228"}), {"- MON^ ^^/^^/87"}},
        Case{"UntilOfALeapDayBeforeTheNextOne",
             with({"DTSTART;VALUE=DATE:19880229", "RRULE:FREQ=YEARLY;UNTIL=19911231"}), {"- - 02/29/88"}},
        Case{"UntilInUtcOfAFloatingEvent",
             with({"DTSTART:19870105T090000", "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=19871228T080000Z"}),
             {"09:00 MON^ ^^/^^/87"}, "", Century::c19, 2 * hours},
        Case{"UntilInUtcOfAZonedEvent",
             with({"DTSTART;TZID=Europe/Berlin:19870105T090000", "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=19871231T230000Z"}),
             {"09:00 MON^ ^^/^^/87"}, "", Century::c19, 0, berlin},
        Case{"UntilInUtcOfAZoneWithoutTimezoneBlock",
             with({"DTSTART;TZID=Asia/Tokyo:19870105T090000", "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=19880103T120000Z"}),
             {"09:00 MON^ ^^/^^/87"}},
        // A weekly rule from a Tuesday: the Tuesday counts, once.
        Case{"OffRuleDtstart", with({"DTSTART:19870106T090000", "RRULE:FREQ=WEEKLY;BYDAY=MO"}),
             {"09:00 MON^ ^^/^^/^^", "09:00 - 01/06/87"}},
        Case{"OffRuleDtstartOfAYear",
             with({"DTSTART;VALUE=DATE:19870106", "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=19871231"}),
             {"- MON^ ^^/^^/87", "- - 01/06/87"}},
        Case{"RecurringFromUtcInAZoneOfOneOffset", with({"DTSTART:19870105T080000Z", "RRULE:FREQ=WEEKLY"}),
             {"10:00 MON^ ^^/^^/^^"}, "", Century::c19, 2 * hours},
        Case{"RecurringLastingADay", with({"DTSTART:19870105T220000", "DURATION:PT24H", "RRULE:FREQ=WEEKLY"}),
             {"22:00 MON^ ^^/^^/^^"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Most near misses differ from an accepted case by little. UNTIL at 08:59:59 on 12/28/87 is one
// second short of the last Monday's 09:00, and 01/04/88 is already a Monday of the next year. For
// Berlin, 07:30 UTC is 08:30 or 09:30 by its two offsets, on either side of 09:00, so the rule's
// end stays open. The first Monday of a year always lies in January, but the fifth may not: in
// 1987 it is 02/02, so BYDAY=5MO has no month to go with.
INSTANTIATE_TEST_SUITE_P(
    Refused, EventForms,
    ::testing::Values(
        Case{"Interval", with({"DTSTART:19870106T100000", "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TU"}), {},
             "INTERVAL=2 has no memlet form"},
        Case{"Count", with({"DTSTART:19870106T100000", "RRULE:FREQ=WEEKLY;COUNT=10"}), {}, "COUNT=10 has no memlet form"},
        Case{"Bysetpos", with({"DTSTART:19870130T100000", "RRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1"}), {},
             "BYSETPOS=-1 has no memlet form"},
        Case{"NegativeByday", with({"DTSTART:19870125T100000", "RRULE:FREQ=MONTHLY;BYDAY=-1SU"}), {},
             "BYDAY=-1SU counts from the end of the month"},
        Case{"NegativeBymonthday", with({"DTSTART:19870131T100000", "RRULE:FREQ=MONTHLY;BYMONTHDAY=-1"}), {},
             "BYMONTHDAY=-1 counts from the end of the month"},
        Case{"Byweekno", with({"DTSTART:19870105T100000", "RRULE:FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO"}), {},
             "BYWEEKNO=1 has no memlet form"},
        Case{"Byyearday", with({"DTSTART:19870410T100000", "RRULE:FREQ=YEARLY;BYYEARDAY=100"}), {},
             "BYYEARDAY=100 has no memlet form"},
        Case{"Hourly", with({"DTSTART:19870105T100000", "RRULE:FREQ=HOURLY"}), {}, "FREQ=HOURLY repeats within a day"},
        Case{"Minutely", with({"DTSTART:19870105T100000", "RRULE:FREQ=MINUTELY;INTERVAL=15"}), {},
             "FREQ=MINUTELY repeats within a day"},
        Case{"Byhour", with({"DTSTART:19870105T100000", "RRULE:FREQ=DAILY;BYHOUR=10,14"}), {}, "BYHOUR=10,14 gives times"},
        Case{"UnknownPart", with({"DTSTART:19870105T100000", "RRULE:FREQ=DAILY;X-NAME=1"}), {},
             "RRULE part X-NAME=1 has no memlet form"},
        Case{"NoFreq", with({"DTSTART:19870105T100000", "RRULE:BYDAY=MO"}), {}, "RRULE has no FREQ"},
        Case{"TwoRules", with({"DTSTART:19870105T100000", "RRULE:FREQ=DAILY", "RRULE:FREQ=WEEKLY"}), {},
             "a second RRULE"},
        Case{"CountedWeekdayOfAWeek", with({"DTSTART:19870105T100000", "RRULE:FREQ=WEEKLY;BYDAY=2MO"}), {},
             "BYDAY=2MO is not a rule of its own"},
        Case{"SixthWeekday", with({"DTSTART:19870105T100000", "RRULE:FREQ=MONTHLY;BYDAY=6MO"}), {},
             "a month has at most five"},
        Case{"FifthWeekdayOfTheYear", with({"DTSTART:19870202T100000", "RRULE:FREQ=YEARLY;BYDAY=5MO"}), {},
             "BYDAY=5MO counts in the whole year"},
        Case{"WeeklyByMonthDay", with({"DTSTART:19870105T100000", "RRULE:FREQ=WEEKLY;BYMONTHDAY=5"}), {},
             "BYMONTHDAY is not a rule of its own with FREQ=WEEKLY"},
        Case{"NotAMonth", with({"DTSTART:19870105T100000", "RRULE:FREQ=YEARLY;BYMONTH=13"}), {}, "BYMONTH=13 is not a month"},
        Case{"UntilInsideTheYear",
             with({"DTSTART:19870105T090000", "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=19870630T235959"}), {},
             "UNTIL=19870630T235959 ends the rule before its last day of 1987 (12/28/87)"},
        Case{"UntilOnTheYearsLastDayBeforeItsTime",
             with({"DTSTART:19870105T090000", "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=19871228T085959"}), {},
             "ends the rule before its last day of 1987"},
        Case{"UntilInANextYear", with({"DTSTART;VALUE=DATE:19870105", "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=19880104"}), {},
             "ends the rule after 1987 (it falls on 01/04/88)"},
        Case{"UntilPastTheNextLeapDay", with({"DTSTART;VALUE=DATE:19880229", "RRULE:FREQ=YEARLY;UNTIL=19920229"}), {},
             "ends the rule after 1988 (it falls on 02/29/92)"},
        Case{"UntilInUtcBeforeTheLastTimeLocally",
             with({"DTSTART:19870105T090000", "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=19871228T080000Z"}), {},
             "ends the rule before its last day", Century::c19, -2 * hours},
        Case{"UntilInUtcThatAZoneCannotPlace",
             with({"DTSTART;TZID=Europe/Berlin:19870105T090000", "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=19871228T073000Z"}), {},
             "cannot be placed in the time of Europe/Berlin", Century::c19, 0, berlin},
        Case{"UntilOfAnotherCentury",
             with({"DTSTART;VALUE=DATE:20270104", "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=20271231"}), {},
             "the rule ends with 2027, and the memlet file holds the years 1986 to 1999"},
        Case{"OffRuleDtstartOfAnotherCentury", with({"DTSTART;VALUE=DATE:20270105", "RRULE:FREQ=WEEKLY;BYDAY=MO"}), {},
             "DTSTART, off its rule, is in 2027"},
        Case{"RecurringOverTwoDays",
             with({"DTSTART;VALUE=DATE:19870105", "DTEND;VALUE=DATE:19870107", "RRULE:FREQ=WEEKLY"}), {},
             "lasts more than a day"},
        Case{"RecurringTimedOverADay", with({"DTSTART:19870105T100000", "DURATION:PT25H", "RRULE:FREQ=WEEKLY"}), {},
             "lasts more than a day"},
        Case{"RecurringFromUtcOnAnotherLocalDay", with({"DTSTART:19870105T230000Z", "RRULE:FREQ=WEEKLY"}), {},
             "falls on another day in the local zone (UTC+02:00)", Century::c19, 2 * hours}),
    [](const auto& info) { return std::string(info.param.name); });

// A local zone that changes its offset within the year moves a recurring
// UTC event's local time across its occurrences.
TEST(EventZones, RecurringUtcEventIsRefusedWhereTheLocalOffsetChanges) {
  // 1987-03-29 01:00 UTC: from +01:00 to +02:00.
  FakeZone zone(1 * hours, 544064400LL, 2 * hours);
  // 08:00 UTC is 09:00 local time in January and 10:00 after the change in March. A memlet holds
  // one time for all its days, so no single one could stand for this event.
  const std::string cal = one_event_calendar(with({"DTSTART:19870105T080000Z", "RRULE:FREQ=WEEKLY"}));
  const EventResult r = import_first_event(cal, Century::c19, zone);
  ASSERT_FALSE(r.imported);
  EXPECT_EQ(r.refusal.reason,
            "DTSTART is in UTC, and the local zone goes from UTC+01:00 to UTC+02:00 within the year: the local time "
            "would move across the occurrences");
  // The same one-time event takes the offset of its own moment.
  const EventResult once = import_first_event(one_event_calendar(with({"DTSTART:19870705T080000Z"})),
                                              Century::c19, zone);
  // 5 July lies after the change, so +02:00 applies and 08:00 UTC becomes 10:00. The changing
  // offset matters just to events that recur.
  ASSERT_TRUE(once.imported) << once.refusal.reason;
  EXPECT_EQ(once.memlets, Memlets{"10:00 - 07/05/87"});
  // The report gives the local time first and the UTC time it was worked out from, so a user can
  // see that the time was moved.
  EXPECT_EQ(once.event.what, "on 07/05/87 at 10:00, from 08:00 UTC");
}

// Checks the description that goes with an imported event, not its memlets; those are covered by
// the tables above.
TEST(EventReport, TellsTheRuleInWords) {
  struct Said {
    Lines lines;
    std::string what;
  };
  // The words follow the rule as it was understood, with the parts taken from DTSTART filled in: a
  // weekly rule without BYDAY from 01/05/87 is told as on MO, and its UNTIL at the end of the year
  // as in 1987. A DTSTART off its rule is added at the end: the first Monday of January 1987 is
  // the 5th, so the 6th is told as a day of its own. For several all-day dates the last day named
  // is the one before DTEND.
  const std::vector<Said> cases = {
      {{"DTSTART:19870105T090000", "RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR"}, "weekly on MO,TU,WE,TH,FR"},
      {{"DTSTART;VALUE=DATE:19871225", "RRULE:FREQ=YEARLY"}, "yearly in month 12 on day 25"},
      {{"DTSTART;VALUE=DATE:19870213", "RRULE:FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13"}, "monthly on FR and day 13"},
      {{"DTSTART;VALUE=DATE:19870105", "RRULE:FREQ=WEEKLY;UNTIL=19871231"}, "weekly on MO in 1987"},
      {{"DTSTART;VALUE=DATE:19870106", "RRULE:FREQ=MONTHLY;BYDAY=1MO"}, "monthly on 1MO, and once on 01/06/87"},
      {{"DTSTART;VALUE=DATE:19870701", "DTEND;VALUE=DATE:19870704"}, "each day from 07/01/87 to 07/03/87"},
  };
  for (const Said& c : cases) {
    // Century and zone are left to the helper's defaults; none of these cases has a time in UTC to
    // convert.
    const EventResult r = import_first_event(one_event_calendar(with(c.lines)));
    // A refused event stops the test here, with the reason as the message, and the cases after it
    // are not tried.
    ASSERT_TRUE(r.imported) << r.refusal.reason;
    EXPECT_EQ(r.event.what, c.what);
  }
}

}  // namespace
}  // namespace gm::tool::testing
