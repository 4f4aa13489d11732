// The century of a memlet file at start-up: a new file takes the century of
// the day it is created, an existing one keeps its own whatever the clock
// says, and every control record start-up writes carries its mark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/start_up.h"
#include "keyed_file/keyed_file.h"
#include "support/test_names.h"
#include "support/test_run.h"

namespace gm::test {
namespace {

// The keyed file's level of a closed memlet file, 0 if it does not open.
int level_of(FileLayer& files, const std::string& name = "MEMLETS.DAT") {
  KeyedFile f(files, Durability::scratch);
  if (!f.open_input(name, memlet_key_length).ok()) return 0;
  return f.format_level();
}

TEST(CenturyAtStartUp, ANewFileIsOfTheCenturyOfTheDayItIsCreated) {
  struct Case {
    CalendarDate today;
    Century century;
  };
  const Case cases[] = {
      {{1986, 1, 1}, Century::c19},
      {{1999, 12, 31}, Century::c19},
      {{2000, 1, 1}, Century::c20},
      {{2027, 3, 15}, Century::c20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today.year);
    TestRun run;
    run.clock.date = c.today;
    run.console.type("MEMLETS.DAT").press(keys::enter).type("E");
    EXPECT_EQ(run_program(*run.state), 0);
    EXPECT_EQ(run.state->memlet.century, c.century);
    // A century-19 file is byte for byte what it always was.
    EXPECT_EQ(run.records(), std::vector<std::string>{initial_control_record(c.century)});
    EXPECT_EQ(level_of(*run.files), format_level_of(c.century));
  }
}

TEST(CenturyAtStartUp, AnExistingFileKeepsItsCenturyWhateverTheClockSays) {
  struct Case {
    Century century;
    CalendarDate today;
  };
  for (const Case& c : {Case{Century::c20, {1987, 6, 15}}, Case{Century::c19, {2027, 1, 15}},
                        Case{Century::c20, {2027, 1, 15}}, Case{Century::c19, {1987, 6, 15}}}) {
    SCOPED_TRACE(century_number(c.century));
    TestRun run;
    run.century = c.century;
    run.open_memlets({{"000004", "09:05", "", "^^15^^", "PAY THE RENT"}}, "000004");
    run.state->memlet.memlet_file.close();
    const std::string before = TempDir::read_file("MEMLETS.DAT");
    TempDir::write_file("GOMEMLET.CTL", "MEMLETS.DAT\r\n");
    run.clock.date = c.today;
    RunState s(run.console, run.clock, run.printer, *run.files);
    run.console.press(keys::enter).type("E");
    EXPECT_EQ(run_program(s), 0);
    EXPECT_EQ(s.memlet.century, c.century);
    EXPECT_EQ(TempDir::read_file("MEMLETS.DAT"), before);
  }
}

TEST(CenturyAtStartUp, TheCounterCatchUpKeepsTheMark) {
  for (const Century century : {Century::c19, Century::c20}) {
    SCOPED_TRACE(century_number(century));
    TestRun run;
    run.century = century;
    // An add of an earlier build cut off before its control record.
    run.open_memlets({{"000004", "", "", "^^^^^^", "FOUR"}}, "000003");
    run.state->memlet.memlet_file.close();
    TempDir::write_file("GOMEMLET.CTL", "MEMLETS.DAT\r\n");
    run.clock.date = {2027, 1, 15};
    RunState s(run.console, run.clock, run.printer, *run.files);
    run.console.press(keys::enter).type("E");
    EXPECT_EQ(run_program(s), 0);
    EXPECT_EQ(s.memlet.last_memlet_number.str(), "000004");
    const auto records = run.records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0], control_record_bytes("000004", century));
  }
}

TEST(CenturyAtStartUp, AFileWhoseCreationWasCutOffGetsTheCenturyOfToday) {
  for (const CalendarDate today : {CalendarDate{1987, 6, 15}, CalendarDate{2027, 1, 15}}) {
    SCOPED_TRACE(today.year);
    TestRun run;
    {
      KeyedFile f(*run.files, Durability::synced);
      ASSERT_TRUE(f.open_output("MEMLETS.DAT", memlet_key_length).ok());
      ASSERT_TRUE(f.close().ok());
    }
    run.clock.date = today;
    run.console.type("MEMLETS.DAT").press(keys::enter).type("E");
    EXPECT_EQ(run_program(*run.state), 0);
    const Century century = century_of_year(today.year);
    EXPECT_EQ(run.state->memlet.century, century);
    EXPECT_EQ(run.records(), std::vector<std::string>{initial_control_record(century)});
    EXPECT_EQ(level_of(*run.files), format_level_of(century));
  }
}

TEST(CenturyAtStartUp, ACenturyTwentyFileWithoutItsLevelGetsIt) {
  // The mark written, the level not: a change of century cut off between
  // the two steps.
  TestRun run;
  {
    KeyedFile f(*run.files, Durability::synced);
    ASSERT_TRUE(f.open_output("MEMLETS.DAT", memlet_key_length).ok());
    ASSERT_TRUE(f.write(control_record_bytes("000000", Century::c20)).ok());
    ASSERT_TRUE(f.close().ok());
  }
  ASSERT_EQ(level_of(*run.files), 1);
  run.console.type("MEMLETS.DAT").press(keys::enter).type("E");
  EXPECT_EQ(run_program(*run.state), 0);
  EXPECT_EQ(run.state->memlet.century, Century::c20);
  EXPECT_EQ(level_of(*run.files), 2);
  EXPECT_EQ(run.records(), std::vector<std::string>{control_record_bytes("000000", Century::c20)});
}

}  // namespace
}  // namespace gm::test
