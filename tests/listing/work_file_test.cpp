/*
 * Checks which records a listing puts in its work file, with their bytes and their order. The
 * WorkFile tests run a whole listing: ListingTestRun gets its memlets, then a request with a date
 * range, then list(), and only then are keys or records read back. WalkTest instead prepares the
 * run state by hand and calls select_memlets in a loop, so that a write or a read can be made to
 * fail at a chosen point. Both use one key layout: date as yymmdd, five characters of time, six of
 * memlet number.
 */
#include "listing/work_file.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/chrono_reckoning.h"
#include "records/calendar.h"
#include "listing/listing_days.h"
#include "support/listing_fixture.h"
#include "memlet_file/memlet_file.h"
#include "ui/terminal.h"

namespace gm::test {
namespace {

namespace chr = std::chrono;

TEST(WorkFile, AMemletOfEveryDayGivesOneRecordADayAndNoNoActivityRecord) {
  ListingTestRun r;
  r.open_memlets({{"000004", "", "", "^^^^^^", "EVERY DAY"}});
  r.request("010186", "010386", 'P');
  r.list();
  EXPECT_EQ(r.work_keys(), (std::vector<std::string>{work_key("860101", "", "000004"),
                                                     work_key("860102", "", "000004"),
                                                     work_key("860103", "", "000004")}));
}

TEST(WorkFile, RecordsHoldTheDayAndTheMemletAsLaidOut) {
  ListingTestRun r;
  r.open_memlets({{"000004", "09:05", "WED^", "^^^^^^", "FIRST LINE"},
                  {"000005", "", "", "0103^^", "THIRD"}});
  r.request("010186", "010386", 'P');
  r.list();
  const std::string zeros(6, '\0');
  // After the 17 key characters come the weekday, six NUL bytes, a three-digit text length and the
  // text. 01/01/86 is a Wednesday, which WED^ matches; 01/02 has no memlet and gets number 999999
  // with a blank time; 01/03 matches 0103^^.
  EXPECT_EQ(r.work_records(),
            (std::vector<std::string>{
                "86010109:05000004WED" + zeros + "010FIRST LINE",
                "860102     999999THU" + zeros + "033**** No activities scheduled ****",
                "860103     000005FRI" + zeros + "005THIRD",
            }));
  // 17 for the key, 3 for the weekday, 6 NULs and 3 for the length make 29; the 33 characters of
  // text bring it to 62, with no padding behind.
  EXPECT_EQ(r.work_records()[1].size(), 62u);
}

TEST(WorkFile, WithinADayUntimedFirstThenByTimeThenByNumber) {
  ListingTestRun r;
  // Numbers out of time order: 000002 at 08:30 comes before 000005.
  r.open_memlets({{"000002", "08:30", "", "^^^^^^", "A"},
                  {"000003", "09:00", "", "^^^^^^", "B"},
                  {"000005", "08:30", "", "^^^^^^", "C"},
                  {"000007", "", "", "^^^^^^", "D"}});
  r.request("070486", "", 'P');
  r.list();
  // The blank time sorts below 08:30 because a space is less than a digit, so 000007 leads
  // although its number is the highest. Leaving out the second date asks for 07/04/86 alone.
  EXPECT_EQ(r.work_keys(), (std::vector<std::string>{
                               work_key("860704", "", "000007"), work_key("860704", "08:30", "000002"),
                               work_key("860704", "08:30", "000005"), work_key("860704", "09:00", "000003")}));
}

TEST(WorkFile, ADayWithoutMemletsGetsANoActivityRecordOnly) {
  ListingTestRun r;
  r.open_memlets({{"000001", "", "", "0101^^", "NEW YEAR"}, {"000002", "", "", "0103^^", "THIRD"}});
  r.request("010187", "010387", 'P');
  r.list();
  EXPECT_EQ(r.work_keys(), (std::vector<std::string>{work_key("870101", "", "000001"),
                                                     work_key("870102", "", "999999"),
                                                     work_key("870103", "", "000002")}));
}

TEST(WorkFile, ALongestDescriptionGivesARecordOf429Characters) {
  ListingTestRun r;
  std::string description(400, 'x');
  // Different first and last characters show a shifted or cut text, which a run of equal letters
  // would hide.
  description[0] = 'A';
  description[399] = 'Z';
  r.open_memlets({{"000001", "", "", "^^^^^^", description}});
  r.request("", "", 'P');
  r.list();
  const auto records = r.work_records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].size(), 429u);
  EXPECT_EQ(records[0].substr(26), "400" + description);
}

TEST(WorkFile, AYearlyMemletOverTheTurnOfTheYearGivesOneRecord) {
  ListingTestRun r;
  r.open_memlets({{"000001", "", "", "1225^^", "CHRISTMAS"}});
  r.request("122086", "010587", 'P');
  r.list();
  std::vector<std::string> memlet_keys;
  for (const auto& k : r.work_keys())
    if (k.substr(11) != "999999") memlet_keys.push_back(k);
  EXPECT_EQ(memlet_keys, (std::vector<std::string>{work_key("861225", "", "000001")}));
  // 12/20 to 12/31 are 12 days and 01/01 to 01/05 are 5, so 17 records in all, of which only 12/25
  // has the memlet.
  EXPECT_EQ(r.work_keys().size(), 17u) << "16 days without it";
}

TEST(WorkFile, SixtyDaysOfAnEveryDayMemletGiveSixtyRecords) {
  ListingTestRun r;
  r.open_memlets({{"000001", "", "", "^^^^^^", "EVERY DAY"}});
  r.request("010186", "030186", 'P');
  r.list();
  const auto keys = r.work_keys();
  ASSERT_EQ(keys.size(), 60u);
  EXPECT_EQ(keys.front(), work_key("860101", "", "000001"));
  EXPECT_EQ(keys.back(), work_key("860301", "", "000001"));
}

// Every combination of day field and date, over 60 days, against the real
// calendar.
TEST(WorkFile, TheCombinationsFallOnTheirDaysOfTheRealCalendar) {
  struct M {
    std::string day, date;
  };
  const std::vector<M> memlets = {
      {"    ", "021387"}, {"    ", "0301^^"}, {"    ", "^^15^^"}, {"    ", "^^^^87"},
      {"    ", "^^^^^^"}, {"MON^", "^^^^^^"}, {"TUE2", "^^^^^^"}, {"FRI5", "^^^^^^"},
      {"MON1", "03^^^^"}, {"FRI^", "^^13^^"}, {"FRI^", "021387"}, {"WED^", "021387"},
      {"    ", "0229^^"}, {"    ", "0231^^"}, {"SUN5", "03^^87"}, {"SAT^", "^^^^88"},
  };
  ListingTestRun r;
  std::vector<MemletValues> values;
  for (std::size_t i = 0; i < memlets.size(); ++i)
    values.push_back({"0000" + two_digits(static_cast<int>(i + 1)), "", memlets[i].day, memlets[i].date,
                     "M" + std::to_string(i + 1)});
  r.open_memlets(values);
  r.request("020187", "040187", 'P');  // 28 + 31 + 1 days
  r.list();

  // The expected keys come from the standard chrono calendar, independent of the calendar under
  // test. Within a day the inner loop goes by rising number, which is also the key order because
  // no memlet has a time. A day that no memlet falls on gets 999999.
  std::vector<std::string> expected;
  const chr::sys_days first = chr::year{1987} / 2 / 1;
  for (int i = 0; i < 60; ++i) {
    const chr::sys_days d = first + chr::days{i};
    bool any = false;
    for (std::size_t m = 0; m < memlets.size(); ++m) {
      if (expected_falls_on(memlets[m].day, memlets[m].date, d)) {
        expected.push_back(work_key(yymmdd(d), "", values[m].number));
        any = true;
      }
    }
    if (!any) expected.push_back(work_key(yymmdd(d), "", "999999"));
  }
  EXPECT_EQ(r.work_keys(), expected);
  // The control record never becomes a work record.
  for (const auto& k : r.work_keys()) EXPECT_NE(k.substr(11), "000000");
}

// The walk on its own, for its failures.
class WalkTest : public ::testing::Test {
 protected:
  // Brings the state to the point just before the first select_memlets call. Starting above 000000
  // passes the control record, so the first read gets memlet 000001. The end-of-file flag must be
  // N, or walk() would not make a single call. Two memlets that fall on each of three days give
  // six records.
  WalkTest() : s(*run.state), work(s.listing.work_file.file) {
    run.open_memlets({{"000001", "", "", "^^^^^^", "ONE"}, {"000002", "", "", "^^^^^^", "TWO"}});
    build_calendar(s.listing.calendar);
    Field<6> start("010101");  // 01/01/86 with its year offset
    build_listing_days(s, start, Field<6>("010301"));
    EXPECT_TRUE(work.open_output(work_file_name, work_key_length).ok());
    run.record_reads();
    s.memlet.current_memlet.memlet_number.assign("000000");
    EXPECT_TRUE(start_memlet_greater(s).ok());
    s.memlet.end_of_file_flag = 'N';
  }
  // Runs the walk as the listing does, at most a few more times than needed.
  int walk() {
    int calls = 0;
    // The cap of 10 keeps a walk that never sets the flag from looping forever; a complete walk
    // takes three calls, two for the memlets and one that meets the end of the file.
    while (s.memlet.end_of_file_flag != 'Y' && calls < 10) {
      select_memlets(s);
      ++calls;
    }
    work.close();
    return calls;
  }
  // run must stay declared before s and work: members are initialised in declaration order, and
  // both references reach into run.state.
  ListingTestRun run;
  RunState& s;
  KeyedFile& work;
};

TEST_F(WalkTest, AWholeWalkReadsEachMemletOnceThenEnds) {
  EXPECT_EQ(walk(), 3);
  EXPECT_EQ(run.work_keys().size(), 6u);
  EXPECT_TRUE(run.reads.empty()) << "no message";
}

// A record already under the key of memlet 000002 on 01/02/86.
const std::string old_record = "860102     000002TUE" + std::string(6, '\0') + "003OLD";

TEST_F(WalkTest, AFailedWriteStopsWritingWithItsMessage) {
  // The old record must be in the file before the walk, so that its key is taken when the held
  // records are written. Both memlets have been selected by then, hence still three calls.
  ASSERT_TRUE(work.write(old_record).ok());
  run.console.press(keys::enter);
  EXPECT_EQ(walk(), 3);
  ASSERT_EQ(run.reads.size(), 1u);
  EXPECT_EQ(run.reads[0].message(), "ERROR WRITING WORK FILE - HIT ENTER TO CONTINUE     ");
  EXPECT_EQ(s.screen.message_text.view(), banner_text);
  // The records go out in key order, so what was written before the failed
  // one is whole days and the start of the next; no no-activity records.
  EXPECT_EQ(run.work_keys(), (std::vector<std::string>{
                                 work_key("860101", "", "000001"), work_key("860101", "", "000002"),
                                 work_key("860102", "", "000001"), work_key("860102", "", "000002")}));
  // Its weekday TUE and text OLD differ from what the walk would write for that Thursday, so
  // equality shows that the failed write left it untouched.
  EXPECT_EQ(run.work_records()[3], old_record);
}

TEST_F(WalkTest, WithRecordsWrittenAsTheyComeAFailedWriteEndsTheWalkAtOnce) {
  s.listing.work_batch = WorkBatch(1);  // every record is written at once
  ASSERT_TRUE(work.write(old_record).ok());
  run.console.press(keys::enter);
  EXPECT_EQ(walk(), 2) << "the second memlet ends the walk";
  ASSERT_EQ(run.reads.size(), 1u);
  EXPECT_EQ(run.reads[0].message(), "ERROR WRITING WORK FILE - HIT ENTER TO CONTINUE     ");
  // Memlet 000001 writes its three days first. 000002 then writes 01/01 and fails on 01/02, so
  // 01/03 has only the first memlet. The fourth key is the old record.
  EXPECT_EQ(run.work_keys(), (std::vector<std::string>{
                                 work_key("860101", "", "000001"), work_key("860101", "", "000002"),
                                 work_key("860102", "", "000001"), work_key("860102", "", "000002"),
                                 work_key("860103", "", "000001")}));
}

TEST_F(WalkTest, RecordsWrittenAsTheyComeGiveTheSameFile) {
  s.listing.work_batch = WorkBatch(1);
  EXPECT_EQ(walk(), 3);
  EXPECT_EQ(run.work_keys().size(), 6u);
}

TEST_F(WalkTest, AWorkFileThatCannotBeWrittenStopsTheWalk) {
  work.close();  // every write now fails, not with an invalid key
  run.console.press(keys::enter);
  EXPECT_EQ(walk(), 3);
  ASSERT_EQ(run.reads.size(), 1u) << "one message, not one per record";
  EXPECT_EQ(run.reads[0].message(), "ERROR WRITING WORK FILE - HIT ENTER TO CONTINUE     ");
}

TEST_F(WalkTest, AFailedReadOfTheMemletFileEndsTheWalk) {
  s.memlet.memlet_file.close();  // reads fail, not with end of file
  run.console.press(keys::enter);
  // walk() stops this early only if the end-of-file flag is Y, so a count of 1 shows that a failed
  // read sets it too.
  EXPECT_EQ(walk(), 1) << "the same memlet is not tried again";
  ASSERT_EQ(run.reads.size(), 1u);
  EXPECT_EQ(run.reads[0].message(), "ERROR READING MEMLET FILE - HIT ENTER TO CONTINUE   ");
  EXPECT_TRUE(run.work_keys().empty()) << "days not known to be empty are not reported so";
}

TEST_F(WalkTest, AnEmptyRangeWritesNothing) {
  // The walk still reads both memlets and meets the end, but has no day left to write for, not
  // even a no-activity record.
  for (ListingDay& d : s.listing.listing_days) d.set_empty();
  EXPECT_EQ(walk(), 3);
  EXPECT_TRUE(run.work_keys().empty());
}

}  // namespace
}  // namespace gm::test
