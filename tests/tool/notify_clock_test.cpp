// notify when the clock does not run evenly: set forward, set back, and a
// suspend over midnight. What was skipped comes once, marked late; nothing
// comes twice.
#include <gtest/gtest.h>

#include "notify_fixture.h"

namespace gm::tool::testing {
namespace {

using test::local;

// ^^^^^^ leaves month, day and year open, so these memlets fall on every day. 000005 has an empty
// time field: it comes at the day start, 08:00 by default, and shows --:-- for its time.
std::vector<std::string> a_day_of_memlets() {
  return {memlet("000001", "09:00", "", "^^^^^^", "Nine"),
          memlet("000002", "10:30", "", "^^^^^^", "Half past ten"),
          memlet("000003", "11:59", "", "^^^^^^", "Just before noon"),
          memlet("000004", "13:00", "", "^^^^^^", "One o'clock"),
          memlet("000005", "", "", "^^^^^^", "No time")};
}

// 000005 comes normally at 08:00. The jump from 08:30 to 12:00 passes over 09:00, 10:30 and 11:59,
// so those three come together at 12:00, in the order of their times and marked late. 13:00 was
// not skipped and comes unmarked.
TEST(NotifyClock, ASetForwardAnnouncesWhatItSkippedOnceAndLate) {
  NotifyRun n(local(2027, 1, 15, 7, 0));
  n.write(a_day_of_memlets());
  n.clock.at_local(local(2027, 1, 15, 8, 30), [&] { n.clock.set_clock(n.clock.moment(local(2027, 1, 15, 12, 0))); });
  n.stop_at(local(2027, 1, 15, 14, 0));
  EXPECT_EQ(n.run(), 0);
  EXPECT_EQ(n.lines(), (std::vector<Stamped>{
                           {"2027-01-15 08:00:00", "2027-01-15 --:--  000005  No time"},
                           {"2027-01-15 12:00:00", "2027-01-15 09:00  000001  Nine  late"},
                           {"2027-01-15 12:00:00", "2027-01-15 10:30  000002  Half past ten  late"},
                           {"2027-01-15 12:00:00", "2027-01-15 11:59  000003  Just before noon  late"},
                           {"2027-01-15 13:00:00", "2027-01-15 13:00  000004  One o'clock"},
                       }));
}

// A time passed again stays silent if its memlet was announced: after the step back to 08:45,
// neither 09:00 nor 10:30 comes twice. 000006 is new, so its 09:30 line follows the 10:30 one, and
// the expected stamps do not rise throughout.
TEST(NotifyClock, ASetBackNeverAnnouncesAMemletTwice) {
  NotifyRun n(local(2027, 1, 15, 8, 30));
  n.write(a_day_of_memlets());
  // Back from 11:00 to 08:45, and later back over midnight into yesterday.
  n.clock.at_local(local(2027, 1, 15, 11, 0), [&] {
    // The 08:50 step is set up inside this one because the run starts at 08:30: set up beforehand,
    // it would come on the first pass over 08:50, before the clock went back.
    n.clock.set_clock(n.clock.moment(local(2027, 1, 15, 8, 45)));
    // Added once the clock is back: at its time, not at once.
    n.clock.at_local(local(2027, 1, 15, 8, 50), [&] {
      KeyedFile program(n.files, Durability::synced);
      ASSERT_TRUE(program.open_io("M.DAT", memlet_key_length).ok());
      ASSERT_TRUE(program.write(memlet("000006", "09:30", "", "^^^^^^", "Added after the clock went back")).ok());
    });
  });
  // The clock leaves the 15th before the stop at 14:00, so the run goes through the 15th a second
  // time up to that stop, and adds no line.
  n.clock.at_local(local(2027, 1, 15, 13, 30), [&] { n.clock.set_clock(n.clock.moment(local(2027, 1, 14, 23, 0))); });
  n.stop_at(local(2027, 1, 15, 14, 0));
  EXPECT_EQ(n.run(), 0);
  EXPECT_EQ(n.lines(), (std::vector<Stamped>{
                           {"2027-01-15 08:30:00", "2027-01-15 --:--  000005  No time"},
                           {"2027-01-15 09:00:00", "2027-01-15 09:00  000001  Nine"},
                           {"2027-01-15 10:30:00", "2027-01-15 10:30  000002  Half past ten"},
                           {"2027-01-15 09:30:00", "2027-01-15 09:30  000006  Added after the clock went back"},
                           {"2027-01-15 11:59:00", "2027-01-15 11:59  000003  Just before noon"},
                           {"2027-01-15 13:00:00", "2027-01-15 13:00  000004  One o'clock"},
                       }));
}

// At the 21:00 start the untimed memlet comes at once, unmarked, but the 11:00 one, already past,
// does not. After the wake-up the skipped ones come day by day, an untimed memlet in the place of
// 08:00: on the 16th, between 07:00 and 11:00.
TEST(NotifyClock, ASuspendOverMidnightAnnouncesEachSkippedDayOnceAndLate) {
  NotifyRun n(local(2027, 1, 15, 21, 0));
  n.write({memlet("000001", "22:00", "", "^^^^^^", "Every evening"),
           memlet("000002", "23:30", "", "^^^^^^", "Late every night"),
           memlet("000003", "", "", "^^^^^^", "Every day"),
           memlet("000004", "07:00", "", "^^16^^", "The 16th"),
           memlet("000005", "07:00", "", "^^17^^", "The 17th"),
           memlet("000006", "11:00", "", "^^^^^^", "Every morning")});
  // Asleep from 22:30 on the 15th to 10:00 on the 17th: the timer fires late.
  n.clock.at_local(local(2027, 1, 15, 22, 30), [&] { n.clock.resume_at(n.clock.moment(local(2027, 1, 17, 10, 0))); });
  n.stop_at(local(2027, 1, 17, 11, 30));
  EXPECT_EQ(n.run(), 0);
  EXPECT_EQ(n.lines(), (std::vector<Stamped>{
                           {"2027-01-15 21:00:00", "2027-01-15 --:--  000003  Every day"},
                           {"2027-01-15 22:00:00", "2027-01-15 22:00  000001  Every evening"},
                           {"2027-01-17 10:00:00", "2027-01-15 23:30  000002  Late every night  late"},
                           {"2027-01-17 10:00:00", "2027-01-16 07:00  000004  The 16th  late"},
                           {"2027-01-17 10:00:00", "2027-01-16 --:--  000003  Every day  late"},
                           {"2027-01-17 10:00:00", "2027-01-16 11:00  000006  Every morning  late"},
                           {"2027-01-17 10:00:00", "2027-01-16 22:00  000001  Every evening  late"},
                           {"2027-01-17 10:00:00", "2027-01-16 23:30  000002  Late every night  late"},
                           {"2027-01-17 10:00:00", "2027-01-17 07:00  000005  The 17th  late"},
                           {"2027-01-17 10:00:00", "2027-01-17 --:--  000003  Every day  late"},
                           {"2027-01-17 11:00:00", "2027-01-17 11:00  000006  Every morning"},
                       }));
}

// Five firsts of a month are skipped, February to June, but only 1 June, 14 days back, is
// announced. 1 May, 45 days back, is already too old.
TEST(NotifyClock, AClockSetFarForwardAnnouncesTheLastDaysOnly) {
  NotifyRun n(local(2027, 1, 15, 12, 0));
  n.write({memlet("000001", "09:00", "", "^^01^^", "The first of each month")});
  n.clock.at_local(local(2027, 1, 15, 13, 0), [&] { n.clock.set_clock(n.clock.moment(local(2027, 6, 15, 12, 0))); });
  n.stop_at(local(2027, 6, 15, 13, 0));
  EXPECT_EQ(n.run(), 0);
  EXPECT_EQ(n.lines(), (std::vector<Stamped>{
                           {"2027-06-15 12:00:00", "2027-06-01 09:00  000001  The first of each month  late"}}));
}

}  // namespace
}  // namespace gm::tool::testing
