// The import command on files: the report and its exit codes, a new file
// made aside, an existing one changed in one grouped commit or not at all,
// a file held by the program refused, and a crash at any point leaving the
// memlet file as it was or wholly imported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import_support.h"
#include "support/fakes.h"
#include "support/fault_file_layer.h"
#include "support/tool_files.h"

namespace gm::tool::testing {
namespace {

// A VCALENDAR of these VEVENT bodies, with LF line ends as some exporters
// write them.
std::string calendar_of(const std::vector<std::vector<std::string>>& events, const std::string& extra = "") {
  std::string out = "BEGIN:VCALENDAR\nVERSION:2.0\n" + extra;
  for (const auto& e : events) {
    out += "BEGIN:VEVENT\n";
    for (const auto& line : e) out += line + "\n";
    out += "END:VEVENT\n";
  }
  return out + "END:VCALENDAR\n";
}

// January 5, 1987 is a Monday and the rule has no end, so the import leaves month, day and year
// free. A memlet carries one weekday, hence five memlets for this one event.
const std::vector<std::string> standup = {"UID:s1", "DTSTART:19870105T091500",
                                          "RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR", "SUMMARY:Standup"};
const std::vector<std::string> dentist = {"UID:d1", "DTSTART;VALUE=DATE:19870115", "SUMMARY:Dentist"};
// The event that is refused: a memlet can repeat weekly but cannot say "every second week". Tests
// that need exit code 1 put it beside events that import.
const std::vector<std::string> fortnightly = {"UID:t1", "DTSTART:19870106T100000",
                                              "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TU", "SUMMARY:Every other Tuesday"};

// The tests use bare file names, and the static TempDir functions find them while dir is alive. It
// is declared first, so it is built before files and destroyed after it.
class Import : public ::testing::Test {
 protected:
  test::TempDir dir;
  PosixFileLayer files;
  void calendar(const std::string& text) { test::TempDir::write_file("CAL.ICS", text); }
};

TEST_F(Import, ReportsEachEventAndTheTotalsAndGivesOneWhenAnyIsRefused) {
  calendar(calendar_of({standup, fortnightly, dentist}, "BEGIN:VTODO\nSUMMARY:t\nEND:VTODO\n"));
  const Result r = run(files, {"import", "--century", "19", "CAL.ICS", "NEW.DAT"});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(r.out,
            "imported 000001-000005 \"Standup\" (5 memlets, weekly on MO,TU,WE,TH,FR)\n"
            "refused \"Every other Tuesday\" line 15: INTERVAL=2 has no memlet form\n"
            "imported 000006 \"Dentist\" (1 memlet, on 01/15/87)\n"
            "3 events: 2 imported as 6 memlets (000001 to 000006), 1 refused; 1 to-do and 0 journal entries skipped\n"
            "NEW.DAT: 6 memlets written, last number given 000006\n");
  // The dump shows that a refused event uses up no number: Standup takes 1 to 5 and Dentist
  // follows with 6.
  const Result dump = run(files, {"dump", "NEW.DAT"});
  EXPECT_EQ(dump.out,
            "GO-MEMLET DUMP 2 LAST 000006\n"
            "000001\t09:15\tMON^\t^^/^^/^^\tStandup\t\t\t\t\t\t\t\n"
            "000002\t09:15\tTUE^\t^^/^^/^^\tStandup\t\t\t\t\t\t\t\n"
            "000003\t09:15\tWED^\t^^/^^/^^\tStandup\t\t\t\t\t\t\t\n"
            "000004\t09:15\tTHU^\t^^/^^/^^\tStandup\t\t\t\t\t\t\t\n"
            "000005\t09:15\tFRI^\t^^/^^/^^\tStandup\t\t\t\t\t\t\t\n"
            "000006\t-\t-\t01/15/87\tDentist\t\t\t\t\t\t\t\n");
  EXPECT_EQ(run(files, {"verify", "NEW.DAT"}).code, 0);
  // Everything in: 0.
  calendar(calendar_of({dentist}));
  // NEW.DAT exists by now, so --century must be left out: an existing file refuses the option with
  // code 2.
  EXPECT_EQ(run(files, {"import", "CAL.ICS", "NEW.DAT"}).code, 0);
}

TEST_F(Import, DryRunAndAllOrNothingWriteNothing) {
  calendar(calendar_of({standup, fortnightly}));
  const Result dry = run(files, {"import", "--dry-run", "--century", "19", "CAL.ICS", "NEW.DAT"});
  EXPECT_EQ(dry.code, 1);
  // A dry run still reports the numbers the memlets would get, and its exit code is 1 because of
  // the refused event, just as in a real run.
  EXPECT_NE(dry.out.find("imported 000001-000005 \"Standup\""), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("NEW.DAT: nothing written: a dry run\n"), std::string::npos) << dry.out;
  EXPECT_FALSE(test::TempDir::exists("NEW.DAT"));

  const Result all = run(files, {"import", "--all-or-nothing", "--century", "19", "CAL.ICS", "NEW.DAT"});
  EXPECT_EQ(all.code, 1);
  EXPECT_NE(all.out.find("NEW.DAT: nothing written: --all-or-nothing, and 1 refused\n"), std::string::npos) << all.out;
  EXPECT_FALSE(test::TempDir::exists("NEW.DAT"));

  // Into an existing file: not a byte changes.
  write_file(files, "OLD.DAT", {make_control_record("000007")});
  const std::string before = test::TempDir::read_file("OLD.DAT");
  // Code 1 here comes from the refused event and not from a failure to open the file, which would
  // give 2.
  EXPECT_EQ(run(files, {"import", "--dry-run", "CAL.ICS", "OLD.DAT"}).code, 1);
  EXPECT_EQ(run(files, {"import", "--all-or-nothing", "CAL.ICS", "OLD.DAT"}).code, 1);
  EXPECT_EQ(test::TempDir::read_file("OLD.DAT"), before);
}

TEST_F(Import, IntoAnExistingFileTheMemletsAndTheCounterGoInTogether) {
  // The control record's filler keeps what it holds.
  std::string control = make_control_record("000041");
  // In the control record bytes 6 to 11 hold the last number given, and the filler starts at 12.
  // Marking two filler bytes shows whether the import rewrites the whole record or just the
  // counter.
  control.replace(12, 2, "XY");
  // Number, five bytes of time, four of weekday, month, day and year, five blanks, a three-digit
  // length, then the description. The memlet's number 7 is well below the counter's 41, so the
  // expected 42 can only come from the counter.
  const std::string old = "000007     " "    " "12" "25" "^^" "     " "005" "Xmas!";
  write_file(files, "OLD.DAT", {control, old});
  calendar(calendar_of({dentist}));
  const Result r = run(files, {"import", "CAL.ICS", "OLD.DAT"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("imported 000042 \"Dentist\""), std::string::npos) << r.out;
  std::string updated = control;
  updated.replace(6, 6, "000042");
  // The comparison covers whole records in order: the control record differs in its counter alone,
  // the old memlet is unchanged, and the new one comes last.
  EXPECT_EQ(records_in(files, "OLD.DAT"),
            (std::vector<std::string>{updated, old, "000042     " "    " "011587" "     " "007" "Dentist"}));
}

TEST_F(Import, TheFileTheProgramUsedLastIsTheDefault) {
  calendar(calendar_of({dentist}));
  // Without a memlet file on the command line the name is taken from GOMEMLET.CTL. If that is
  // missing too, the command ends with 2.
  EXPECT_EQ(run(files, {"import", "CAL.ICS"}).code, 2);  // no GOMEMLET.CTL
  write_file(files, "LAST.DAT", {make_control_record("000000")});
  test::TempDir::write_file("GOMEMLET.CTL", "LAST.DAT\r\n");
  const Result r = run(files, {"import", "CAL.ICS"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(records_in(files, "LAST.DAT").size(), 2u);
}

TEST_F(Import, ANewFileTakesTodaysCenturyOrTheOneAskedFor) {
  // The tests' clock stands in December 2026.
  calendar(calendar_of({{"DTSTART;VALUE=DATE:20270115", "SUMMARY:This year"}}));
  EXPECT_EQ(run(files, {"import", "CAL.ICS", "NEW.DAT"}).code, 0);
  const Result nineteen = run(files, {"import", "--century", "19", "CAL.ICS", "OTHER.DAT"});
  EXPECT_EQ(nineteen.code, 1);
  EXPECT_NE(nineteen.out.find("is in 2027, and the memlet file holds the years 1986 to 1999"), std::string::npos);
  // An existing file keeps its own.
  const Result existing = run(files, {"import", "--century", "20", "CAL.ICS", "NEW.DAT"});
  EXPECT_EQ(existing.code, 2);
  EXPECT_NE(existing.err.find("keeps its own century"), std::string::npos) << existing.err;
  // X.DAT does not exist, so this refusal is about the value 21 and not about a file keeping its
  // century.
  EXPECT_EQ(run(files, {"import", "--century", "21", "CAL.ICS", "X.DAT"}).code, 2);
}

TEST_F(Import, CancelledEventsAreSkippedAndOverriddenRulesRefusedWhole) {
  calendar(calendar_of({{"UID:c", "STATUS:CANCELLED", "DTSTART:19870105", "SUMMARY:Called off"},
                        {"UID:m", "DTSTART:19870105T090000", "RRULE:FREQ=WEEKLY", "SUMMARY:Master"},
                        {"UID:m", "RECURRENCE-ID:19870112T090000", "DTSTART:19870113T090000", "SUMMARY:Moved"},
                        dentist}));
  const Result r = run(files, {"import", "--century", "19", "CAL.ICS", "NEW.DAT"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out,
            "skipped \"Called off\" line 3: cancelled\n"
            "refused \"Master\" line 9: the recurring event has days changed by RECURRENCE-ID, and a memlet has no "
            "exceptions\n"
            "refused \"Moved\" line 17: RECURRENCE-ID changes one day of a recurring event, and a memlet has no exceptions\n"
            "imported 000001 \"Dentist\" (1 memlet, on 01/15/87)\n"
            "4 events: 1 imported as 1 memlet (000001), 2 refused, 1 cancelled and skipped\n"
            "NEW.DAT: 1 memlet written, last number given 000001\n");
}

// An UNTIL in UTC is placed by the offsets of the event's zone, even when
// its VTIMEZONE comes after the event: without them it could lie on either
// side of the last Monday's 09:00.
TEST_F(Import, AZoneGivenAfterItsEventIsStillUsed) {
  const std::string berlin =
      "BEGIN:VTIMEZONE\nTZID:Europe/Berlin\nBEGIN:STANDARD\nTZOFFSETTO:+0100\nEND:STANDARD\n"
      "BEGIN:DAYLIGHT\nTZOFFSETTO:+0200\nEND:DAYLIGHT\nEND:VTIMEZONE\n";
  // December 28, 1987 is a Monday. 10:00 UTC is 11:00 or 12:00 in Berlin by these offsets, past
  // 09:00 either way, so that Monday is still in. The rule then covers each Monday of 1987, which
  // one memlet with the year given can hold.
  const std::vector<std::string> monday = {"DTSTART;TZID=Europe/Berlin:19870105T090000",
                                           "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=19871228T100000Z", "SUMMARY:Mondays"};
  std::string text = calendar_of({monday});
  // Inserting before the last END:VCALENDAR puts the zone after the event, so the import cannot
  // settle the UNTIL with just what it has read up to the event.
  calendar(text.insert(text.rfind("END:VCALENDAR"), berlin));
  const Result r = run(files, {"import", "--century", "19", "CAL.ICS", "NEW.DAT"});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("imported 000001 \"Mondays\" (1 memlet, weekly on MO in 1987)"), std::string::npos) << r.out;
  calendar(calendar_of({monday}));
  const Result unplaced = run(files, {"import", "--century", "19", "CAL.ICS", "OTHER.DAT"});
  EXPECT_EQ(unplaced.code, 1);
  EXPECT_NE(unplaced.out.find("cannot be placed in the time of Europe/Berlin"), std::string::npos) << unplaced.out;
}

TEST_F(Import, AnOverrideBeforeItsRuleRefusesTheRuleToo) {
  // The override is matched to its rule by UID, whichever comes first. Other has the same start
  // and rule as Master but another UID, and must still be imported.
  calendar(calendar_of({{"UID:m", "RECURRENCE-ID:19870112T090000", "DTSTART:19870113T090000", "SUMMARY:Moved"},
                        {"UID:m", "DTSTART:19870105T090000", "RRULE:FREQ=WEEKLY", "SUMMARY:Master"},
                        {"UID:other", "DTSTART:19870105T090000", "RRULE:FREQ=WEEKLY", "SUMMARY:Other"}}));
  const Result r = run(files, {"import", "--century", "19", "CAL.ICS", "NEW.DAT"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("refused \"Master\" line 9: the recurring event has days changed"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("imported 000001 \"Other\""), std::string::npos) << r.out;
}

TEST_F(Import, NumbersPast999999AreRefused) {
  // One number is left. The first Dentist takes 999999, Standup would need five more, and the
  // second Dentist fails even with one. The events before the limit stay imported, so the code is
  // 1 and not 2.
  write_file(files, "FULL.DAT", {make_control_record("999998")});
  calendar(calendar_of({dentist, standup, dentist}));
  const Result r = run(files, {"import", "CAL.ICS", "FULL.DAT"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("imported 999999 \"Dentist\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("refused \"Standup\" line 8: its 5 memlets would need numbers past 999999 (the last given is "
                       "999999)"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("refused \"Dentist\" line 14: its memlet would need a number past 999999"), std::string::npos)
      << r.out;
  // The counter stops at the last number really given; the refused events must not push it on or
  // wrap it round.
  EXPECT_EQ(records_in(files, "FULL.DAT").front().substr(6, 6), "999999");
}

TEST_F(Import, FilesThatCannotBeReadOrOpenedGiveTwo) {
  EXPECT_EQ(run(files, {"import", "MISSING.ICS", "NEW.DAT"}).code, 2);
  calendar("just some text\n");
  const Result text = run(files, {"import", "CAL.ICS", "NEW.DAT"});
  EXPECT_EQ(text.code, 2);
  EXPECT_NE(text.err.find("is not an iCalendar file"), std::string::npos);
  test::TempDir::write_file("BROKEN.DAT", "not a memlet file at all");
  calendar(calendar_of({dentist}));
  const Result broken = run(files, {"import", "CAL.ICS", "BROKEN.DAT"});
  EXPECT_EQ(broken.code, 2);
  EXPECT_EQ(test::TempDir::read_file("BROKEN.DAT"), "not a memlet file at all");
  EXPECT_EQ(run(files, {"import"}).code, 2);
  EXPECT_EQ(run(files, {"import", "A.ICS", "B.DAT", "C.DAT"}).code, 2);
  // None of the failed runs that named NEW.DAT may leave even an empty file behind.
  EXPECT_FALSE(test::TempDir::exists("NEW.DAT"));
}

TEST_F(Import, AFileHeldByTheProgramIsRefusedUntouched) {
  write_file(files, "HELD.DAT", {make_control_record("000000")});
  KeyedFile held(files, Durability::synced);
  ASSERT_TRUE(held.open_io("HELD.DAT", memlet_key_length).ok());  // as the program holds it
  calendar(calendar_of({dentist}));
  // Neither option gets round the lock: a dry run is refused too, although it would write nothing.
  // The empty output shows that the refusal comes before any event is reported.
  for (const char* dry : {"--dry-run", "--all-or-nothing"}) {
    const Result r = run(files, {"import", dry, "CAL.ICS", "HELD.DAT"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("is in use by GO-MEMLET"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  held.close();
  EXPECT_EQ(records_in(files, "HELD.DAT").size(), 1u);
}

// More than one grouped change holds: refused into an existing file, taken
// whole into a new one.
TEST_F(Import, TheGroupLimitOfAnExistingFileIsSaidAndANewFileHasNone) {
  // Each event gives a memlet for every month, day and weekday: 2,604 of
  // 429 bytes; 31 of them are more than 32 MiB.
  std::string text;
  // Eight lines of 50 characters, joined by the two characters backslash and n that iCalendar uses
  // for a line end, fill the description with 400 bytes. With the 29 bytes before it a record has
  // 429.
  for (int line = 0; line < 8; ++line) text += (line ? "\\n" : "") + std::string(50, static_cast<char>('a' + line));
  const std::vector<std::string> every_day = {
      "DTSTART;VALUE=DATE:19870101",
      "RRULE:FREQ=YEARLY;BYMONTH=1,2,3,4,5,6,7,8,9,10,11,12;BYMONTHDAY=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,"
      "19,20,21,22,23,24,25,26,27,28,29,30,31;BYDAY=MO,TU,WE,TH,FR,SA,SU",
      "DESCRIPTION:" + text};
  // 12 months by 31 days by 7 weekdays is 2,604, impossible dates such as February 30 included. 31
  // events give 80,724 records or 34,630,596 bytes, against a limit of 33,554,432; 30 events would
  // give 33,513,480, just under it.
  calendar(calendar_of(std::vector<std::vector<std::string>>(31, every_day)));
  write_file(files, "OLD.DAT", {make_control_record("000000")});
  const Result old = run(files, {"import", "CAL.ICS", "OLD.DAT"});
  EXPECT_EQ(old.code, 2);
  EXPECT_NE(old.err.find("more than one grouped change of an existing memlet file holds (32 MiB"), std::string::npos)
      << old.err;
  EXPECT_NE(old.out.find("OLD.DAT: nothing written"), std::string::npos);
  EXPECT_EQ(records_in(files, "OLD.DAT").size(), 1u);

  const Result fresh = run(files, {"import", "--century", "19", "CAL.ICS", "NEW.DAT"});
  EXPECT_EQ(fresh.code, 0) << fresh.err;
  // One control record and 80,724 memlets, far from the limit of 999,999 numbers, so that limit
  // plays no part here.
  EXPECT_EQ(records_in(files, "NEW.DAT").size(), 1u + 31u * 2604u);
}

// The process dies at each changing call of an import, and the power goes:
// the memlet file holds what it held, or all of the import.
TEST_F(Import, ACrashAtAnyChangingCallLeavesTheFileAsItWasOrWhollyImported) {
  calendar(calendar_of({standup, dentist}));
  const std::vector<std::string> old = {make_control_record("000002"), "000002     " "    " "12" "25" "^^" "     " "001" "X"};
  auto reset = [&] {
    std::remove("OLD.DAT");
    write_file(files, "OLD.DAT", old);
  };
  reset();
  // A run without faults gives the second of the two allowed states. It must start from the same
  // old file as the crash runs, or the records would not compare equal.
  ASSERT_EQ(run(files, {"import", "CAL.ICS", "OLD.DAT"}).code, 0);
  const std::vector<std::string> imported = records_in(files, "OLD.DAT");
  ASSERT_EQ(imported.size(), old.size() + 6);
  reset();
  int total = 0;
  {
    test::FaultFileLayer counting;
    // Counting the changing calls of a whole run keeps the loop below complete when the import
    // gains or loses a write.
    ASSERT_EQ(run(counting, {"import", "CAL.ICS", "OLD.DAT"}).code, 0);
    total = counting.changing_calls();
  }
  ASSERT_GT(total, 0);
  // The last round, total + 1, sets a crash point the import never reaches. It finishes, and only
  // then does the power go.
  for (int n = 1; n <= total + 1; ++n)
    for (std::uint32_t seed = 0; seed <= 2; ++seed) {
      SCOPED_TRACE("crash at changing call " + std::to_string(n) + ", seed " + std::to_string(seed));
      reset();
      {
        test::FaultFileLayer faulty;
        faulty.crash_at(n, 7);
        run(faulty, {"import", "CAL.ICS", "OLD.DAT"});
        if (seed == 0) {
          faulty.power_loss();
        } else {
          // The sum gives each round its own fixed seed, for example 134 for seed 1 and 265 for
          // seed 2 at call 3, so a failing round can be run again as it was.
          faulty.power_loss(seed * 131 + static_cast<std::uint32_t>(n), seed == 1 ? 512 : 4096);
        }
      }
      const std::vector<std::string> now = records_in(files, "OLD.DAT");
      EXPECT_TRUE(now == old || now == imported) << now.size() << " records";
      // With no crash before the end, the old state is no longer allowed: once the command has
      // returned, its import must survive the loss of power.
      if (n > total) {
        EXPECT_EQ(now, imported);
      }
    }
}

TEST_F(Import, ACrashWhileMakingANewFileLeavesNoneOrAWholeOne) {
  calendar(calendar_of({standup, dentist}));
  ASSERT_EQ(run(files, {"import", "--century", "19", "CAL.ICS", "NEW.DAT"}).code, 0);
  const std::vector<std::string> whole = records_in(files, "NEW.DAT");
  ASSERT_EQ(whole.size(), 7u);
  // The reference file must go before the counting run, or that run would meet an existing file,
  // where --century is refused.
  std::remove("NEW.DAT");
  int total = 0;
  {
    test::FaultFileLayer counting;
    ASSERT_EQ(run(counting, {"import", "--century", "19", "CAL.ICS", "NEW.DAT"}).code, 0);
    total = counting.changing_calls();
  }
  for (int n = 1; n <= total + 1; ++n) {
    SCOPED_TRACE("crash at changing call " + std::to_string(n));
    std::remove("NEW.DAT");
    {
      test::FaultFileLayer faulty;
      faulty.crash_at(n);
      const Result r = run(faulty, {"import", "--century", "19", "CAL.ICS", "NEW.DAT"});
      // Only the sync of the directory, at the very end, may fail unseen.
      if (n < total) {
        EXPECT_EQ(r.code, 2);
      }
      faulty.power_loss();
    }
    if (test::TempDir::exists("NEW.DAT")) {
      EXPECT_EQ(records_in(files, "NEW.DAT"), whole);
    } else {
      // A missing file is accepted if a crash was reached. In the round past the last call the new
      // file must be there, even after the power loss.
      EXPECT_LE(n, total);
    }
  }
}

}  // namespace
}  // namespace gm::tool::testing
