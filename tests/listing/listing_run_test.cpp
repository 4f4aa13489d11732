// The state a listing leaves behind, and listings that cannot be made.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "listing/listing_request.h"
#include "listing/work_file.h"
#include "support/listing_fixture.h"
#include "memlet_file/memlet_file.h"
#include "ui/terminal.h"

namespace gm::test {
namespace {

// Fills a message to the 52 columns of the message area. The unnamed namespace keeps this copy
// apart from the one in the request tests.
std::string padded(std::string_view text) {
  std::string out(text);
  out.resize(52, ' ');
  return out;
}

// The first falls on every day, the second only on May 5 of any year. Ranges in January thus list
// just the first, though the listing still reads both.
const std::vector<MemletValues> two_memlets = {{"000003", "", "", "^^^^^^", "LOWEST"},
                                             {"000008", "", "", "0505^^", "HIGHEST"}};

TEST(ListingRun, AMemletFileWithoutMemletsEndsAfterTheWorkingIndicator) {
  ListingTestRun r;
  r.open_memlets({});
  r.record_reads();
  r.request("", "", 'S', 0);
  r.list();
  EXPECT_EQ(r.reads.size(), 3u) << "no pause: there is no report";
  EXPECT_EQ(r.state->screen.current_screen, '1');
  EXPECT_EQ(r.screen().text(24, 15, 52), padded(error_reading_memlet_file))
      << "the main screen shows the message";
  EXPECT_EQ(r.printer.opens, r.printer.closes);
  EXPECT_TRUE(r.work_keys().empty());
}

TEST(ListingRun, AfterwardsForwardPageReadsTheLowestMemlet) {
  for (char choice : {'S', 'P'}) {
    ListingTestRun r;
    r.open_memlets(two_memlets);
    r.request("010186", "010286", choice);
    r.list();
    RunState& s = *r.state;
    EXPECT_EQ(s.memlet.current_memlet.memlet_number.view(), "000000");
    EXPECT_EQ(s.memlet.current_memlet.date_month.view(), "05") << "the rest is the last memlet read";
    EXPECT_EQ(s.memlet.current_memlet.description.view().substr(0, 7), "HIGHEST");
    s.memlet.end_of_file_flag = 'N';
    EXPECT_TRUE(read_next_memlet(s).ok());
    EXPECT_EQ(s.memlet.current_memlet.memlet_number.view(), "000003");
    EXPECT_EQ(r.records().size(), 3u) << "the memlet file is unchanged";
  }
}

// The walk and the report reuse their record areas from one record to the
// next: what a longer record left behind, or what the areas held before the
// listing, must not show through a shorter one.
TEST(ListingRun, TheLastRecordReadLeavesNothingOfAnEarlierOneBehind) {
  const std::string long_text = std::string(150, 'L');
  const std::vector<MemletValues> memlets = {{"000001", "09:00", "", "^^^^^^", long_text},
                                             {"000002", "10:00", "", "^^^^^^", "SHORT"},
                                             {"000003", "11:00", "", "0101^^", long_text},
                                             {"000004", "12:00", "", "0102^^", "TINY"}};
  for (char choice : {'S', 'P'}) {
    ListingTestRun r;
    r.open_memlets(memlets);
    RunState& s = *r.state;
    s.memlet.current_memlet.fill('Z');
    s.memlet.description_buffer.fill('Z');
    r.request("010286", "010386", choice);
    r.list();
    const std::string last = memlet_bytes(memlets.back());
    EXPECT_EQ(std::string(s.memlet.current_memlet.record(MemletRecord::max_length).substr(6)),
              last.substr(6) + std::string(MemletRecord::max_length - last.size(), ' '))
        << choice;
    // The last work record is 000002 on 01/03/86.
    EXPECT_EQ(s.memlet.description_buffer.str(), "SHORT" + std::string(395, ' ')) << choice;
  }
}

TEST(ListingRun, EachRequestStartsWithAnEmptyWorkFile) {
  ListingTestRun r;
  r.open_memlets(two_memlets);
  r.request("010186", "010386", 'P');
  r.list();
  EXPECT_EQ(r.work_keys().size(), 3u);
  r.request("050586", "", 'P');
  r.list();
  EXPECT_EQ(r.work_keys(), (std::vector<std::string>{work_key("860505", "", "000003"),
                                                     work_key("860505", "", "000008")}));
}

// The work file lasts as long as the run, and no request leaves it open:
// not even one whose keys end in the middle, as a hang-up ends the run.
TEST(ListingRun, InputEndingInTheMiddleLeavesTheWorkFileClosed) {
  ListingTestRun r;
  r.open_memlets(two_memlets);
  r.enter_or_type("010186");  // then no key for the end date
  EXPECT_THROW(r.list(), InputEnded);
  EXPECT_FALSE(r.state->listing.work_file.file.is_open());
  r.request("010186", "", 'P');
  r.list();
  EXPECT_EQ(r.work_keys().size(), 1u) << "the next request opens it again";
}

TEST(ListingRun, TheCalendarIsBuiltOnlyByTheFirstListing) {
  ListingTestRun r;
  r.open_memlets({{"000001", "", "MON^", "^^^^^^", "MONDAYS"}});
  r.request("010186", "", 'P');
  r.list();
  RunState& s = *r.state;
  ASSERT_TRUE(s.listing.calendar_built);
  EXPECT_TRUE(r.work_keys().at(0).ends_with("999999")) << "01/01/86 is a Wednesday";
  // A table that is not built again keeps what it holds.
  const int slot = CalendarTable::linear_index(1, 1, 1) - CalendarTable::first_index;
  s.listing.calendar.day[static_cast<std::size_t>(slot)] = CalendarDay{'1', '1'};
  r.request("010186", "", 'P');
  r.list();
  EXPECT_EQ(r.work_keys(), (std::vector<std::string>{work_key("860101", "", "000001")}));
}

TEST(ListingRun, ARangeOfMoreThanSixtyDaysIsListedForItsFirstSixty) {
  ListingTestRun r;
  r.open_memlets({{"000001", "", "", "^^^^^^", "EVERY DAY"}});
  r.record_reads();
  r.request("010186", "123186", 'P');
  r.console.press(keys::enter);  // the range message
  r.list();
  ASSERT_GE(r.reads.size(), 14u);
  EXPECT_EQ(r.reads[13].message(), "CANNOT HAVE A RANGE > 60 DAYS-HIT ENTER TO CONTINUE ");
  EXPECT_EQ(r.work_keys().size(), 60u);
  EXPECT_EQ(r.work_keys().back().substr(0, 6), "860301");
}

// A work file that cannot be created: the listing says so and ends; the
// memlet file is not touched.
class WorkFileCannotBeMade : public ::testing::Test {
 protected:
  void SetUp() override {
    r.open_memlets(two_memlets);
    before = r.records();
    r.state->memlet.memlet_file.open_io("MEMLETS.DAT", memlet_key_length);
    r.record_reads();
  }
  void expect_refused() {
    r.console.press(keys::enter);  // the message's pause
    r.request("", "", 'S');
    r.list();
    ASSERT_FALSE(r.reads.empty());
    EXPECT_EQ(r.reads[0].message(), padded(error_opening_work_file));
    EXPECT_EQ(r.state->screen.message_text.view(), banner_text);
    EXPECT_EQ(r.state->screen.current_screen, '1');
    EXPECT_EQ(r.printer.opens, r.printer.closes);
    EXPECT_TRUE(r.printer.lines.empty());
    RunState& s = *r.state;
    EXPECT_EQ(s.memlet.current_memlet.memlet_number.view(), "000000");
    s.memlet.end_of_file_flag = 'N';
    EXPECT_TRUE(read_next_memlet(s).ok());
    EXPECT_EQ(s.memlet.current_memlet.memlet_number.view(), "000003");
    EXPECT_EQ(r.records(), before);
  }
  ListingTestRun r;
  std::vector<std::string> before;
};

TEST_F(WorkFileCannotBeMade, ADirectoryNamedLikeTheWorkFile) {
  ASSERT_EQ(::mkdir("GOMEMLET.WRK", 0755), 0);
  // An empty directory could be removed to make way for the file. One with something inside
  // cannot, so the name stays taken.
  ASSERT_EQ(::mkdir("GOMEMLET.WRK/inside", 0755), 0);
  expect_refused();
  struct stat st {};
  ASSERT_EQ(::stat("GOMEMLET.WRK", &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode)) << "the directory is left alone";
  EXPECT_TRUE(TempDir::exists("GOMEMLET.WRK/inside"));
}

// A work file is a file of its own: not another name of someone's file,
// and not a memlet file that happens to have the work file's name.
TEST_F(WorkFileCannotBeMade, AHardLinkToAnotherFile) {
  std::filesystem::copy_file("MEMLETS.DAT", "OTHER.DAT");  // another memlet file, not held
  const std::string other = TempDir::read_file("OTHER.DAT");
  ASSERT_EQ(::link("OTHER.DAT", "GOMEMLET.WRK"), 0);
  expect_refused();
  EXPECT_EQ(TempDir::read_file("OTHER.DAT"), other);
  EXPECT_EQ(TempDir::inode_of("GOMEMLET.WRK"), TempDir::inode_of("OTHER.DAT"));
}

TEST_F(WorkFileCannotBeMade, AMemletFileUnderItsName) {
  std::filesystem::copy_file("MEMLETS.DAT", "GOMEMLET.WRK");
  const std::string memlets = TempDir::read_file("GOMEMLET.WRK");
  expect_refused();
  EXPECT_EQ(TempDir::read_file("GOMEMLET.WRK"), memlets);
}

TEST_F(WorkFileCannotBeMade, ADirectoryWithoutWritePermission) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  // Without write permission no file can be created in the directory, while files already in it
  // can still be opened under their own modes. The mode must be put back afterwards, or the
  // directory could not be emptied.
  ASSERT_EQ(::chmod(r.dir.path().c_str(), 0555), 0);
  // A failed ASSERT inside returns only from expect_refused(), so the permissions are restored
  // even then.
  expect_refused();
  ::chmod(r.dir.path().c_str(), 0755);
}

}  // namespace
}  // namespace gm::test
