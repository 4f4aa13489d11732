// The real program among files left under the names of its side files by a
// careless script or another user of the directory: a link or a FIFO under
// the control file's temporary name, a FIFO as the printer, someone's file
// or a link under the keyed file's temporary name, a link or a FIFO as the
// work file. It never follows such a link into a file, never waits on such
// a FIFO, and never changes what it finds there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>

#include "support/fakes.h"
#include "support/proof_memlet_file.h"
#include "support/proof_program.h"

namespace gm::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kWait = 20000ms;

bool is_fifo(const char* path) {
  struct stat st {};
  return ::lstat(path, &st) == 0 && S_ISFIFO(st.st_mode);
}

bool is_link_to(const char* path, const char* target) {
  std::error_code ec;
  return fs::is_symlink(path, ec) && fs::read_symlink(path, ec) == target;
}

// The names in the working directory, to see that nothing was left behind.
std::vector<MemletValues> every_day_memlets(int count) {
  std::vector<MemletValues> memlets;
  for (int n = 1; n <= count; ++n) {
    MemletValues m = sample_memlet(n, 21);
    m.day = "";
    m.date = "^^^^^^";  // every day: a listing has something to write
    memlets.push_back(m);
  }
  return memlets;
}

void expect_memlets(const std::string& path, const std::vector<MemletValues>& memlets) {
  const MemletFileCheck c = check_memlet_file(path);
  ASSERT_EQ(c.problems(), "") << path;
  EXPECT_EQ(c.memlets.size(), memlets.size()) << path;
  for (const auto& m : memlets) {
    auto it = c.memlets.find(m.number);
    ASSERT_NE(it, c.memlets.end()) << path << " lost " << m.number;
    EXPECT_EQ(it->second, memlet_bytes(m)) << path;
  }
}

// Waits for the main screen, pressing Enter at the pauses on the way (the
// report's, or a message's).
bool back_on_main_screen(ProofProgram& p) {
  for (int i = 0; i < 40; ++i) {
    if (!p.pty().wait_for_key_wait(kWait)) return false;
    if (p.main_screen_shown()) return true;
    p.pty().send("\r");
  }
  return false;
}

// --- The control file's temporary ---------------------------------------

struct AsideCase {
  const char* name;
  std::function<void()> make;    // makes GOMEMLET.CTL.NEW
  std::function<bool()> intact;  // what was made is still as it was
};
std::ostream& operator<<(std::ostream& os, const AsideCase& c) { return os << c.name; }

class ControlFileAside : public ::testing::TestWithParam<AsideCase> {};

TEST_P(ControlFileAside, IsNeitherFollowedNorWaitedOnAndTheNameIsRemembered) {
  TempDir dir;
  const std::vector<MemletValues> memlets = every_day_memlets(12);
  write_memlet_file("M.DAT", memlets, "000012");
  const std::string before = TempDir::read_file("M.DAT");
  GetParam().make();
  const std::vector<std::string> names = TempDir::names();
  {
    ProofProgram p(GOMEMLET_BINARY, dir.path());
    ASSERT_TRUE(p.open_main_screen(typed("M.DAT"), kWait)) << p.pty().screen().dump();
    ASSERT_TRUE(p.end(kWait));
  }
  EXPECT_TRUE(GetParam().intact());
  EXPECT_EQ(TempDir::read_file("M.DAT"), before);
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), "M.DAT\r\n");
  std::vector<std::string> expected = names;
  expected.push_back("GOMEMLET.CTL");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(TempDir::names(), expected);  // no temporary left behind
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ControlFileAside,
    ::testing::Values(
        AsideCase{"LinkToTheMemletFile", [] { fs::create_symlink("M.DAT", "GOMEMLET.CTL.NEW"); },
                  [] { return is_link_to("GOMEMLET.CTL.NEW", "M.DAT"); }},
        AsideCase{"DanglingLink", [] { fs::create_symlink("ELSEWHERE", "GOMEMLET.CTL.NEW"); },
                  [] { return is_link_to("GOMEMLET.CTL.NEW", "ELSEWHERE") && !fs::exists("ELSEWHERE"); }},
        AsideCase{"Fifo", [] { ASSERT_EQ(::mkfifo("GOMEMLET.CTL.NEW", 0644), 0); },
                  [] { return is_fifo("GOMEMLET.CTL.NEW"); }},
        AsideCase{"SomeonesFile", [] { TempDir::write_file("GOMEMLET.CTL.NEW", "my notes"); },
                  [] { return TempDir::read_file("GOMEMLET.CTL.NEW") == "my notes"; }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The printer -----------------------------------------------------------

// A printer listing of one day on which every memlet falls.
std::string print_one_day() { return "L010188\rP"; }

TEST(PrinterFifo, WithoutAReaderTheListingComesBackAndNothingIsLost) {
  TempDir dir;
  const std::vector<MemletValues> memlets = every_day_memlets(8);
  write_memlet_file("M.DAT", memlets, "000008");
  ASSERT_EQ(::mkfifo("PRN", 0644), 0);
  {
    ProofProgram p(GOMEMLET_BINARY, dir.path());
    ASSERT_TRUE(p.open_main_screen(typed("M.DAT"), kWait));
    p.mark();
    p.pty().send(print_one_day());
    ASSERT_TRUE(p.pty().wait_until([&] { return p.seen_since_mark("Working..."); }, kWait))
        << p.pty().screen().dump();
    ASSERT_TRUE(back_on_main_screen(p)) << p.pty().screen().dump();
    // And again: each request opens the printer anew.
    p.pty().send(print_one_day());
    ASSERT_TRUE(back_on_main_screen(p)) << p.pty().screen().dump();
    ASSERT_TRUE(p.end(kWait));
  }
  EXPECT_TRUE(is_fifo("PRN"));
  expect_memlets("M.DAT", memlets);
}

TEST(PrinterFifo, WithAReaderGetsTheWholeReport) {
  TempDir dir;
  const std::vector<MemletValues> memlets = every_day_memlets(8);
  write_memlet_file("M.DAT", memlets, "000008");
  ASSERT_EQ(::mkfifo("PRN", 0644), 0);
  const int reader = ::open("PRN", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  {
    ProofProgram p(GOMEMLET_BINARY, dir.path());
    ASSERT_TRUE(p.open_main_screen(typed("M.DAT"), kWait));
    p.mark();
    p.pty().send(print_one_day());
    ASSERT_TRUE(p.pty().wait_until([&] { return p.seen_since_mark("Working..."); }, kWait));
    ASSERT_TRUE(back_on_main_screen(p)) << p.pty().screen().dump();
    ASSERT_TRUE(p.end(kWait));
  }
  // One day's report is far below a pipe's capacity: it is all there.
  std::string printed;
  char buffer[4096];
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
    printed.append(buffer, static_cast<std::size_t>(n));
  ::close(reader);
  for (const auto& m : memlets)
    EXPECT_NE(printed.find(m.description), std::string::npos) << m.number << "\n" << printed;
}

// --- The keyed file's temporaries -------------------------------------------

struct TemporaryCase {
  const char* name;
  std::function<void(const std::string& temp)> make;
  std::function<bool(const std::string& temp)> intact;
};
std::ostream& operator<<(std::ostream& os, const TemporaryCase& c) { return os << c.name; }

class ForeignTemporary : public ::testing::TestWithParam<TemporaryCase> {};

const std::string kPrecious = "PRECIOUS.DAT";

// A memlet file of someone else's that a link may point to.
std::string make_precious() {
  write_memlet_file(kPrecious, every_day_memlets(3), "000003");
  return TempDir::read_file(kPrecious);
}

TEST_P(ForeignTemporary, SurvivesTheCreationOfTheMemletFile) {
  TempDir dir;
  const std::string precious = make_precious();
  GetParam().make("NEW.DAT.kftmp");
  {
    ProofProgram p(GOMEMLET_BINARY, dir.path());
    ASSERT_TRUE(p.open_main_screen(typed("NEW.DAT"), kWait)) << p.pty().screen().dump();
    ASSERT_TRUE(p.end(kWait));
  }
  EXPECT_TRUE(GetParam().intact("NEW.DAT.kftmp"));
  EXPECT_EQ(TempDir::read_file(kPrecious), precious);
  const MemletFileCheck c = check_memlet_file("NEW.DAT");
  EXPECT_EQ(c.problems(), "");
  EXPECT_TRUE(c.memlets.empty());
}

TEST_P(ForeignTemporary, SurvivesACompactionOfTheMemletFile) {
  TempDir dir;
  const std::string precious = make_precious();
  // 1,500 memlets of 1986 that a purge removes, and 500 that stay: the log
  // is then mostly dead and long enough to be compacted.
  std::vector<MemletValues> memlets, kept;
  for (int n = 1; n <= 2000; ++n) {
    MemletValues m = sample_memlet(n, 9);
    m.date = n % 4 == 0 ? "0101^^" : "010186";
    memlets.push_back(m);
    if (n % 4 == 0) kept.push_back(m);
  }
  write_memlet_file("M.DAT", memlets, "002000");
  const std::size_t size_before = fs::file_size("M.DAT");
  GetParam().make("M.DAT.kftmp");
  {
    ProofProgram p(GOMEMLET_BINARY, dir.path());
    ASSERT_TRUE(p.open_main_screen(typed("M.DAT"), kWait)) << p.pty().screen().dump();
    p.mark();
    p.pty().send(ActionKeys::purge("010188"));
    ASSERT_TRUE(p.pty().wait_until([&] { return p.seen_since_mark("PURGE MEMLET FILE OF OLD DATES"); },
                                   kWait));
    ASSERT_TRUE(back_on_main_screen(p)) << p.pty().screen().dump();
    ASSERT_TRUE(p.end(kWait));
  }
  EXPECT_TRUE(GetParam().intact("M.DAT.kftmp"));
  EXPECT_EQ(TempDir::read_file(kPrecious), precious);
  expect_memlets("M.DAT", kept);
  // It was compacted: the file is smaller than before the purge.
  EXPECT_LT(fs::file_size("M.DAT"), size_before / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ForeignTemporary,
    ::testing::Values(
        TemporaryCase{"SomeonesNotes",
                      [](const std::string& t) { TempDir::write_file(t, "someone's notes"); },
                      [](const std::string& t) { return TempDir::read_file(t) == "someone's notes"; }},
        TemporaryCase{"LinkToAMemletFile",
                      [](const std::string& t) { fs::create_symlink(kPrecious, t); },
                      [](const std::string& t) { return is_link_to(t.c_str(), kPrecious.c_str()); }},
        TemporaryCase{"Fifo",
                      [](const std::string& t) { ASSERT_EQ(::mkfifo(t.c_str(), 0644), 0); },
                      [](const std::string& t) { return is_fifo(t.c_str()); }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The work file ------------------------------------------------------------

struct WorkFileCase {
  const char* name;
  std::function<void()> make;  // makes GOMEMLET.WRK
  std::function<bool()> intact;
};
std::ostream& operator<<(std::ostream& os, const WorkFileCase& c) { return os << c.name; }

class ForeignWorkFile : public ::testing::TestWithParam<WorkFileCase> {};

TEST_P(ForeignWorkFile, IsRefusedUntouchedWithTheOpeningMessage) {
  TempDir dir;
  const std::string precious = make_precious();
  const std::vector<MemletValues> memlets = every_day_memlets(10);
  write_memlet_file("M.DAT", memlets, "000010");
  GetParam().make();
  {
    ProofProgram p(GOMEMLET_BINARY, dir.path());
    ASSERT_TRUE(p.open_main_screen(typed("M.DAT"), kWait));
    // The work file is opened first of all, before the request screen.
    p.pty().send("L");
    ASSERT_TRUE(p.pty().wait_for_text(24, "ERROR OPENING WORK FILE - HIT ENTER TO CONTINUE", kWait))
        << p.pty().screen().dump();
    ASSERT_TRUE(p.pty().wait_for_key_wait(kWait));
    p.pty().send("\r");
    ASSERT_TRUE(back_on_main_screen(p)) << p.pty().screen().dump();
    ASSERT_TRUE(p.end(kWait));
  }
  EXPECT_TRUE(GetParam().intact());
  EXPECT_EQ(TempDir::read_file(kPrecious), precious);
  expect_memlets("M.DAT", memlets);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ForeignWorkFile,
    ::testing::Values(
        WorkFileCase{"LinkToAMemletFile", [] { fs::create_symlink(kPrecious, "GOMEMLET.WRK"); },
                     [] { return is_link_to("GOMEMLET.WRK", kPrecious.c_str()); }},
        WorkFileCase{"LinkToTheOpenMemletFile", [] { fs::create_symlink("M.DAT", "GOMEMLET.WRK"); },
                     [] { return is_link_to("GOMEMLET.WRK", "M.DAT"); }},
        WorkFileCase{"DanglingLink", [] { fs::create_symlink("ELSEWHERE", "GOMEMLET.WRK"); },
                     [] { return is_link_to("GOMEMLET.WRK", "ELSEWHERE") && !fs::exists("ELSEWHERE"); }},
        WorkFileCase{"Fifo", [] { ASSERT_EQ(::mkfifo("GOMEMLET.WRK", 0644), 0); },
                     [] { return is_fifo("GOMEMLET.WRK"); }},
        WorkFileCase{"SomeonesLetter", [] { TempDir::write_file("GOMEMLET.WRK", "Dear Ann,\r\n"); },
                     [] { return TempDir::read_file("GOMEMLET.WRK") == "Dear Ann,\r\n"; }},
        WorkFileCase{"HardLinkToAMemletFile", [] { fs::create_hard_link(kPrecious, "GOMEMLET.WRK"); },
                     [] { return TempDir::inode_of("GOMEMLET.WRK") == TempDir::inode_of(kPrecious); }},
        WorkFileCase{"AMemletFileUnderTheName", [] { fs::copy_file(kPrecious, "GOMEMLET.WRK"); },
                     [] { return TempDir::read_file("GOMEMLET.WRK") == TempDir::read_file(kPrecious); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A work file of ours is still emptied and used, request after request.
TEST(OwnWorkFile, IsReusedByTheNextListing) {
  TempDir dir;
  const std::vector<MemletValues> memlets = every_day_memlets(5);
  write_memlet_file("M.DAT", memlets, "000005");
  ProofProgram p(GOMEMLET_BINARY, dir.path());
  ASSERT_TRUE(p.open_main_screen(typed("M.DAT"), kWait));
  for (int round = 0; round < 2; ++round) {
    p.mark();
    p.pty().send(ActionKeys::list_one_day("010188"));
    ASSERT_TRUE(back_on_main_screen(p)) << p.pty().screen().dump();
    EXPECT_TRUE(p.seen_since_mark(memlets[0].description)) << round;
    EXPECT_FALSE(p.seen_since_mark("WORK FILE")) << round;
  }
  ASSERT_TRUE(p.end(kWait));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("GOMEMLET.WRK")));
}

}  // namespace
}  // namespace gm::test
