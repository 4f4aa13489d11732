// notify on the test clock: what is announced when, over whole days that
// pass in no real time. 15 January 2027 is a Friday.
#include <gtest/gtest.h>

#include "notify_fixture.h"

namespace gm::tool::testing {
namespace {

using test::local;

TEST(NotifySchedule, AnnouncesEachMemletOfTheDayAtItsTimeInOrderAndOnce) {
  NotifyRun n(local(2027, 1, 15, 7, 0));
  // Number order differs from time order, so the expected lines show sorting by due time, with
  // 000001 before 000007 where both fall at 09:30. The untimed 000003 takes its place at 08:00,
  // the start of the day when no option sets another.
  n.write({memlet("000001", "09:30", "", "^^^^^^", "DENTIST"),
           memlet("000002", "08:15", "", "^^15^^", "Pay the rent"),
           memlet("000003", "", "", "^^^^^^", "Water the plants"),
           memlet("000004", "07:30", "FRI^", "^^^^^^", "Team call"),
           memlet("000005", "12:00", "", "^^16^^", "Only on the 16th"),
           memlet("000006", "06:00", "", "^^^^^^", "Early, passed at the start"),
           memlet("000007", "09:30", "", "^^^^^^", "Same minute, higher number"),
           memlet("000008", "10:00", "THU^", "^^^^^^", "Thursdays only")});
  // Late enough for 000006, which had passed on the first day, to come at 06:00 on the second, and
  // early enough that the daily 000003 and 000001 do not come round again at 08:00 and 09:30.
  n.stop_at(local(2027, 1, 16, 7, 0));
  EXPECT_EQ(n.run(), 0);
  EXPECT_EQ(n.lines(), (std::vector<Stamped>{
                           {"2027-01-15 07:30:00", "2027-01-15 07:30  000004  Team call"},
                           {"2027-01-15 08:00:00", "2027-01-15 --:--  000003  Water the plants"},
                           {"2027-01-15 08:15:00", "2027-01-15 08:15  000002  Pay the rent"},
                           {"2027-01-15 09:30:00", "2027-01-15 09:30  000001  DENTIST"},
                           {"2027-01-15 09:30:00", "2027-01-15 09:30  000007  Same minute, higher number"},
                           {"2027-01-16 06:00:00", "2027-01-16 06:00  000006  Early, passed at the start"},
                       }));
  EXPECT_EQ(n.err.str(), "");
  // Woken by time only for the five due moments and midnight.
  EXPECT_EQ(n.clock.timed_waits, 6);
}

// The run goes from Thursday noon to the Friday of the next week, so the weekday memlet falls
// twice and the dated one once. The count of timed waits is what shows the quiet: a loop that woke
// at intervals to look would exceed it even if it wrote the same lines.
TEST(NotifySchedule, IsQuietBetweenDueTimesOverAWeek) {
  NotifyRun n(local(2027, 1, 14, 12, 0));
  n.write({memlet("000001", "18:00", "FRI^", "^^^^^^", "Every Friday"),
           memlet("000002", "09:00", "", "^^20^^", "The 20th")});
  n.stop_at(local(2027, 1, 22, 23, 0));
  EXPECT_EQ(n.run(), 0);
  EXPECT_EQ(n.lines(), (std::vector<Stamped>{
                           {"2027-01-15 18:00:00", "2027-01-15 18:00  000001  Every Friday"},
                           {"2027-01-20 09:00:00", "2027-01-20 09:00  000002  The 20th"},
                           {"2027-01-22 18:00:00", "2027-01-22 18:00  000001  Every Friday"},
                       }));
  // Eight midnights and three due moments.
  EXPECT_EQ(n.clock.timed_waits, 11);
}

TEST(NotifySchedule, BeforeAnnouncesEarlierAndOnTheDayBeforeAcrossMidnight) {
  NotifyRun n(local(2027, 1, 15, 7, 0));
  // With 30 minutes' notice 09:30 comes at 09:00, and 00:10 on the 16th comes at 23:40 on the
  // 15th, so the next day's memlets must be looked at too. The line still shows the memlet's own
  // date and time. An untimed memlet is not moved forward and stays at 08:00. 000004 is left out
  // although 07:20 is still ahead at the start, because its moment of notice, 06:50, is not.
  n.write({memlet("000001", "09:30", "", "^^^^^^", "DENTIST"),
           memlet("000002", "00:10", "", "^^16^^", "Just after midnight"),
           memlet("000003", "", "", "^^^^^^", "Untimed: at the day's start"),
           memlet("000004", "07:20", "", "^^^^^^", "Due 06:50, passed at the start")});
  n.stop_at(local(2027, 1, 16, 1, 0));
  NotifyOptions o;
  o.before_minutes = 30;
  EXPECT_EQ(n.run(o), 0);
  EXPECT_EQ(n.lines(), (std::vector<Stamped>{
                           {"2027-01-15 08:00:00", "2027-01-15 --:--  000003  Untimed: at the day's start"},
                           {"2027-01-15 09:00:00", "2027-01-15 09:30  000001  DENTIST"},
                           {"2027-01-15 23:40:00", "2027-01-16 00:10  000002  Just after midnight"},
                       }));
}

struct DayStartCase {
  // The local time on 15 January at which notify starts; day_start below counts from midnight, so
  // 6 * 60 + 45 is 06:45.
  int start_hour, start_minute;
  int day_start;  // minutes
  std::vector<Stamped> expected;
};

class NotifyDayStart : public ::testing::TestWithParam<DayStartCase> {};

// The day start may lie before or after the 07:00 memlet, which swaps the two lines in the first
// two cases. The stop at 23:00 comes before midnight, so no line of the 16th can mix in.
TEST_P(NotifyDayStart, AnnouncesUntimedMemletsAtTheDayStartOrAtOnceWhenLater) {
  const DayStartCase& c = GetParam();
  NotifyRun n(local(2027, 1, 15, c.start_hour, c.start_minute));
  n.write({memlet("000001", "", "FRI^", "^^^^^^", "Friday, no time"),
           memlet("000002", "07:00", "", "^^^^^^", "Seven o'clock")});
  n.stop_at(local(2027, 1, 15, 23, 0));
  NotifyOptions o;
  o.day_start_minutes = c.day_start;
  EXPECT_EQ(n.run(o), 0);
  EXPECT_EQ(n.lines(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotifyDayStart,
    ::testing::Values(
        DayStartCase{6, 0, 8 * 60,
                     {{"2027-01-15 07:00:00", "2027-01-15 07:00  000002  Seven o'clock"},
                      {"2027-01-15 08:00:00", "2027-01-15 --:--  000001  Friday, no time"}}},
        DayStartCase{6, 0, 6 * 60 + 45,
                     {{"2027-01-15 06:45:00", "2027-01-15 --:--  000001  Friday, no time"},
                      {"2027-01-15 07:00:00", "2027-01-15 07:00  000002  Seven o'clock"}}},
        // Started after the day's start: the untimed memlet at once, the
        // passed timed one not at all.
        DayStartCase{10, 20, 8 * 60, {{"2027-01-15 10:20:00", "2027-01-15 --:--  000001  Friday, no time"}}}));

TEST(NotifySchedule, CatchUpAnnouncesWhatPassedEarlierTodayAtOnceAsLate) {
  // Starting 30 seconds into 10:00 separates a passed minute from the running one: 07:00 is marked
  // late, while 10:00 is announced at once without the mark. Catching up reaches back to the start
  // of today and no further, so 23:00 on the 14th stays out.
  NotifyRun n(local(2027, 1, 15, 10, 0, 30));
  n.write({memlet("000001", "07:00", "", "^^^^^^", "Passed"),
           memlet("000002", "10:00", "", "^^^^^^", "This very minute"),
           memlet("000003", "23:00", "", "^^14^^", "Yesterday"),
           memlet("000004", "11:00", "", "^^^^^^", "To come")});
  n.stop_at(local(2027, 1, 15, 12, 0));
  NotifyOptions o;
  o.catch_up = true;
  EXPECT_EQ(n.run(o), 0);
  EXPECT_EQ(n.lines(), (std::vector<Stamped>{
                           {"2027-01-15 10:00:30", "2027-01-15 07:00  000001  Passed  late"},
                           {"2027-01-15 10:00:30", "2027-01-15 10:00  000002  This very minute"},
                           {"2027-01-15 11:00:00", "2027-01-15 11:00  000004  To come"},
                       }));
  // Without it, only the minute still running.
  NotifyRun plain(local(2027, 1, 15, 10, 0, 30));
  plain.write({memlet("000001", "07:00", "", "^^^^^^", "Passed"),
               memlet("000002", "10:00", "", "^^^^^^", "This very minute")});
  plain.stop_at(local(2027, 1, 15, 12, 0));
  EXPECT_EQ(plain.run(), 0);
  EXPECT_EQ(plain.lines(), (std::vector<Stamped>{
                               {"2027-01-15 10:00:30", "2027-01-15 10:00  000002  This very minute"}}));
}

TEST(NotifySchedule, A24HourTimeIsTheFirstHourOfTheNextDay) {
  NotifyRun n(local(2027, 1, 15, 7, 0));
  // The date or weekday is matched against the day the memlet is filed under, and the hour then
  // carries it into the next: 24:30 on the 15th comes at 00:30 on the 16th, and the line shows
  // that converted date and time. 000003 belongs to 00:15 on the 17th, after the stop; its absence
  // shows that it is not taken for 00:15 on the 16th.
  n.write({memlet("000001", "24:30", "", "^^15^^", "Late on the 15th"),
           memlet("000002", "24:00", "FRI^", "^^^^^^", "Friday's midnight"),
           memlet("000003", "24:15", "", "^^16^^", "Late on the 16th")});
  n.stop_at(local(2027, 1, 16, 12, 0));
  EXPECT_EQ(n.run(), 0);
  EXPECT_EQ(n.lines(), (std::vector<Stamped>{
                           {"2027-01-16 00:00:00", "2027-01-16 00:00  000002  Friday's midnight"},
                           {"2027-01-16 00:30:00", "2027-01-16 00:30  000001  Late on the 15th"},
                       }));
}

TEST(NotifySchedule, DatedMemletsFallInTheYearTheAgendaGivesThem) {
  // In a file of century 19 a dated year YY reads as 19YY, as the agenda
  // reads it: 01/15/27 is 1927 and not announced in 2027.
  NotifyRun n(local(2027, 1, 15, 7, 0));
  // 000002 leaves the year open and so falls in 2027 as well. Its line shows that the run reached
  // 09:00 on the right day, so 000001 is missing because of its year alone.
  n.write({memlet("000001", "09:00", "", "011527", "Dated 01/15/27"),
           memlet("000002", "09:00", "", "0115^^", "Every 15 January")});
  n.stop_at(local(2027, 1, 15, 12, 0));
  EXPECT_EQ(n.run(), 0);
  EXPECT_EQ(n.lines(), (std::vector<Stamped>{
                           {"2027-01-15 09:00:00", "2027-01-15 09:00  000002  Every 15 January"}}));
  // On the clock of 1987 the dated one of that year falls, as it always has.
  NotifyRun old(local(1987, 1, 15, 7, 0));
  old.write({memlet("000001", "09:00", "", "011587", "Dated 01/15/87"),
             memlet("000002", "10:00", "", "011588", "Next year's")});
  old.stop_at(local(1987, 1, 15, 12, 0));
  EXPECT_EQ(old.run(), 0);
  EXPECT_EQ(old.lines(), (std::vector<Stamped>{
                             {"1987-01-15 09:00:00", "1987-01-15 09:00  000001  Dated 01/15/87"}}));
  // In a file of century 20 the same 01/15/27 is this year's, and 01/15/87
  // is 2087's.
  NotifyRun now(local(2027, 1, 15, 7, 0));
  // The century is passed to write, which puts it in the control record; the memlet records carry
  // two year digits either way.
  now.write({memlet("000001", "09:00", "", "011527", "Dated 01/15/27"),
             memlet("000002", "10:00", "", "011587", "Dated 01/15/87")},
            "M.DAT", Century::c20);
  now.stop_at(local(2027, 1, 15, 12, 0));
  EXPECT_EQ(now.run(), 0);
  EXPECT_EQ(now.lines(), (std::vector<Stamped>{
                             {"2027-01-15 09:00:00", "2027-01-15 09:00  000001  Dated 01/15/27"}}));
}

TEST(NotifySchedule, TheLineShowsTheFirstDescriptionLineInUtf8WithControlBytesAsGlyphs) {
  NotifyRun n(local(2027, 1, 15, 7, 0));
  // The literal is split after \x9A because b and e are hex digits and would otherwise be read as
  // part of the escape.
  const std::string line1 = "Caf\x82 \x01 \x9A" "ber    ";
  // The first description line is 50 bytes wide, so the 15 bytes of line1 get 35 blanks before the
  // second line begins. The expected text ends at the last letter: trailing blanks are dropped and
  // nothing of the second line shows.
  n.write({memlet("000012", "09:30", "", "^^^^^^", line1 + std::string(50 - line1.size(), ' ') + "second line")});
  n.stop_at(local(2027, 1, 15, 12, 0));
  EXPECT_EQ(n.run(), 0);
  EXPECT_EQ(n.lines(), (std::vector<Stamped>{
                           {"2027-01-15 09:30:00", "2027-01-15 09:30  000012  Café ☺ Über"}}));
}

// A zone an hour ahead of UTC in winter, two in summer: local time skips
// from 02:00 to 03:00 on 28 March 2027 and repeats 02:00 to 03:00 on 31
// October 2027.
void summer_time(test::TestClock& c) {
  // The moments of change are in UTC. This sets the changes but not the offset before them, so a
  // test must give NotifyRun the offset in force at its start: one hour in March, two in October.
  c.change_offset(chr::sys_days{chr::year{2027} / 3 / 28} + chr::hours{1}, chr::hours{2});
  c.change_offset(chr::sys_days{chr::year{2027} / 10 / 31} + chr::hours{1}, chr::hours{1});
}

TEST(NotifySchedule, ATimeInADaylightSavingGapComesAtTheFirstMinuteAfterIt) {
  NotifyRun n(local(2027, 3, 28, 0, 0), chr::hours{1});
  summer_time(n.clock);
  // No clock shows 02:30 on this day, since 01:59 is followed by 03:00. The memlet is announced at
  // 03:00 rather than lost, and its line keeps the time it was given.
  n.write({memlet("000001", "02:30", "", "^^28^^", "In the gap"),
           memlet("000002", "03:15", "", "^^28^^", "After it")});
  n.stop_at(local(2027, 3, 28, 12, 0));
  EXPECT_EQ(n.run(), 0);
  EXPECT_EQ(n.lines(), (std::vector<Stamped>{
                           {"2027-03-28 03:00:00", "2027-03-28 02:30  000001  In the gap"},
                           {"2027-03-28 03:15:00", "2027-03-28 03:15  000002  After it"},
                       }));
}

TEST(NotifySchedule, ATimeInADaylightSavingOverlapComesAtItsFirstOccurrenceOnly) {
  NotifyRun n(local(2027, 10, 31, 0, 0), chr::hours{2});
  summer_time(n.clock);
  n.write({memlet("000001", "02:30", "", "^^31^^", "In the overlap")});
  // A start value no correct run can produce, so the check below also fails if the callback never
  // runs.
  std::size_t lines_at_change = 99;
  // 01:00 UTC: summer time ends, local time is 02:00 once more.
  n.clock.at(chr::sys_days{chr::year{2027} / 10 / 31} + chr::hours{1},
             [&] { lines_at_change = n.lines().size(); });
  // 03:00 UTC is well past the second 02:30, so a repeated announcement would be among the lines
  // compared.
  n.clock.at(chr::sys_days{chr::year{2027} / 10 / 31} + chr::hours{3}, [&] { n.signals.send('T'); });
  EXPECT_EQ(n.run(), 0);
  EXPECT_EQ(lines_at_change, 1u);
  EXPECT_EQ(n.lines(), (std::vector<Stamped>{
                           {"2027-10-31 02:30:00", "2027-10-31 02:30  000001  In the overlap"}}));
}

}  // namespace
}  // namespace gm::tool::testing
