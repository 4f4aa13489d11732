// The real program started on memlet files that are cut short, have a
// flipped bit, are empty, a directory, of another format or unreadable: it
// either refuses the file with "ERROR READING CONTROL RECORD" and leaves it
// byte for byte as it was, or opens it cleanly, having dropped no more than
// a torn last entry. And its text files (control file, help file) and work
// file in odd shapes.
#include <gtest/gtest.h>

#include <ostream>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "keyed_file/log_format.h"
#include "support/fakes.h"
#include "support/proof_memlet_file.h"
#include "support/proof_program.h"

namespace gm::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kWait = 20000ms;

std::string typed(const std::string& name) {
  std::string n = name;
  n.resize(30, ' ');  // fills the field: the entry ends by itself
  return n;
}

enum class Outcome { opened, refused, other };

// Starts the program on the named file. Opened: the main screen came and E
// ended the run with code 0. Refused: the control record error, one key, and
// an end with code 0.
Outcome start_on(const std::string& dir, const std::string& name, std::string* screen = nullptr) {
  ProofProgram p(GOMEMLET_BINARY, dir);
  if (!p.pty().wait_for_text(21, "REMINDER FILENAME?: ", kWait)) return Outcome::other;
  p.pty().send(typed(name));
  Outcome o = Outcome::other;
  p.pty().wait_until(
      [&] {
        if (p.main_screen_shown()) o = Outcome::opened;
        if (p.pty().screen().row_text(1).find("ERROR READING CONTROL RECORD") == 0)
          o = Outcome::refused;
        return o != Outcome::other;
      },
      kWait);
  if (screen) *screen = p.pty().screen().dump();
  if (o == Outcome::opened) return p.end(kWait) ? o : Outcome::other;
  if (o == Outcome::refused) {
    p.pty().send("x");
    const auto st = p.pty().wait_for_exit(kWait);
    return st && st->exited && st->code == 0 ? o : Outcome::other;
  }
  return o;
}

// Where each log entry of a keyed file begins, and where the log ends.
std::vector<std::size_t> entry_starts(const std::string& file) {
  std::vector<std::size_t> starts;
  std::size_t at = log_format::kFileHeaderSize;
  while (at + log_format::kEntryHeaderSize <= file.size()) {
    starts.push_back(at);
    at += log_format::kEntryHeaderSize + log_format::entry_length(file.data() + at);
  }
  starts.push_back(at);
  return starts;
}

class DamagedMemletFile : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int n = 1; n <= 5; ++n) memlets.push_back(sample_memlet(n, 3));
    write_memlet_file("BASE.DAT", memlets, "000005");
    whole = TempDir::read_file("BASE.DAT");
    starts = entry_starts(whole);
    ASSERT_EQ(starts.size(), 7u);  // control record, five memlets, the end
    ASSERT_EQ(starts.back(), whole.size());
  }

  // The program on these bytes: refused and untouched, or opened with the
  // records of every entry before `damaged_entry` (and not one less).
  void expect_refused_or_opened_without(const std::string& bytes, std::size_t damaged_entry,
                                        bool may_open, const std::string& what) {
    TempDir::write_file("M.DAT", bytes);
    std::string screen;
    const Outcome o = start_on(dir.path(), "M.DAT", &screen);
    ASSERT_NE(o, Outcome::other) << what << "\n" << screen;
    if (o == Outcome::refused) {
      EXPECT_EQ(TempDir::read_file("M.DAT"), bytes) << what << ": refused but changed";
      ++refused;
      return;
    }
    ++opened;
    EXPECT_TRUE(may_open) << what << ": opened a file damaged in the middle";
    const MemletFileCheck c = check_memlet_file("M.DAT");
    ASSERT_EQ(c.problems(), "") << what;
    // Entry 0 is the control record, entry k the memlet numbered k.
    std::size_t kept = c.memlets.size();
    EXPECT_EQ(kept, damaged_entry - 1) << what << ": records lost or invented";
    for (const auto& m : memlets) {
      const auto it = c.memlets.find(m.number);
      if (it != c.memlets.end()) {
        EXPECT_EQ(it->second, memlet_bytes(m)) << what;
      }
    }
  }

  TempDir dir;
  std::vector<MemletValues> memlets;
  std::string whole;
  std::vector<std::size_t> starts;
  int refused = 0, opened = 0;
};

TEST_F(DamagedMemletFile, CutAtEveryByteOfTheLastEntryOpensWithoutIt) {
  for (std::size_t cut = starts[5]; cut < whole.size(); ++cut) {
    expect_refused_or_opened_without(whole.substr(0, cut), 5, true,
                                     "cut at " + std::to_string(cut));
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(refused, 0);  // a torn last write is no damage
}

TEST_F(DamagedMemletFile, AFlippedBitInTheLastEntryIsRefusedOrDropsThatEntryOnly) {
  for (std::size_t at = starts[5]; at < whole.size(); ++at) {
    std::string b = whole;
    b[at] = static_cast<char>(b[at] ^ (1 << (at % 8)));
    expect_refused_or_opened_without(b, 5, true, "bit flipped at " + std::to_string(at));
    if (HasFatalFailure()) return;
  }
}

TEST_F(DamagedMemletFile, AFlippedBitBeforeTheLastEntryIsRefused) {
  // Every byte of the two entries before the last, and every bit of their
  // length fields.
  std::vector<std::pair<std::size_t, int>> flips;
  for (std::size_t at = starts[3]; at < starts[5]; ++at) flips.emplace_back(at, at % 8);
  for (std::size_t e : {starts[3], starts[4]})
    for (int bit = 0; bit < 16; ++bit) flips.emplace_back(e + 4 + bit / 8, bit % 8);
  for (const auto& [at, bit] : flips) {
    std::string b = whole;
    b[at] = static_cast<char>(b[at] ^ (1 << bit));
    const std::size_t entry = at < starts[4] ? 3 : 4;
    expect_refused_or_opened_without(b, entry, false,
                                     "bit " + std::to_string(bit) + " flipped at " +
                                         std::to_string(at));
    if (HasFatalFailure()) return;
  }
}

struct OddFile {
  const char* name;
  std::function<void()> make;  // makes M.DAT
  bool needs_permissions = false;  // root reads and writes everything
};
std::ostream& operator<<(std::ostream& os, const OddFile& f) { return os << f.name; }

class OddMemletFile : public ::testing::TestWithParam<OddFile> {};

TEST_P(OddMemletFile, IsRefusedAndLeftAlone) {
  if (GetParam().needs_permissions && ::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TempDir dir;
  GetParam().make();
  const bool is_dir = fs::is_directory("M.DAT");
  const std::string before = is_dir ? "" : TempDir::read_file("M.DAT");
  EXPECT_EQ(start_on(dir.path(), "M.DAT"), Outcome::refused);
  EXPECT_EQ(fs::is_directory("M.DAT"), is_dir);
  if (!is_dir) {
    EXPECT_EQ(TempDir::read_file("M.DAT"), before);
  }
  EXPECT_FALSE(fs::exists("M.DAT.kftmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OddMemletFile,
    ::testing::Values(
        OddFile{"Empty", [] { TempDir::write_file("M.DAT", ""); }},
        OddFile{"Directory", [] { fs::create_directory("M.DAT"); }},
        OddFile{"Text", [] { TempDir::write_file("M.DAT", "000000000000 a memlet file\r\n"); }},
        OddFile{"OnlyTheMagic",
                [] { TempDir::write_file("M.DAT", std::string(log_format::kMagic, 8)); }},
        OddFile{"Binary",
                [] {
                  std::string b;
                  for (int i = 0; i < 70000; ++i) b.push_back(static_cast<char>(i * 131 + 7));
                  TempDir::write_file("M.DAT", b);
                }},
        OddFile{"Unreadable",
                [] {
                  TempDir::write_file("M.DAT", "x");
                  ::chmod("M.DAT", 0);
                },
                true}),
    [](const auto& info) { return std::string(info.param.name); });

// A good header in front of a hole far larger than any memlet file: the
// start refuses it without reading or allocating its length.
TEST(HugeMemletFile, IsRefusedWithoutReadingItAndLeftAlone) {
  TempDir dir;
  char header[log_format::kFileHeaderSize];
  log_format::encode_file_header(header, 6);
  TempDir::write_file("M.DAT", std::string(header, sizeof header));
  constexpr off_t one_tib = off_t{1} << 40;
  ASSERT_EQ(::truncate("M.DAT", one_tib), 0);
  EXPECT_EQ(start_on(dir.path(), "M.DAT"), Outcome::refused);
  struct stat st {};
  ASSERT_EQ(::stat("M.DAT", &st), 0);
  EXPECT_EQ(st.st_size, one_tib);
  EXPECT_LT(st.st_blocks, 64) << "the hole was written into";
}

// The control file and the help file, read by their rules whatever they hold.
struct OddText {
  const char* name;
  std::string bytes;
  std::string prompt;  // what the name prompt offers (30 characters)
};
std::ostream& operator<<(std::ostream& os, const OddText& t) { return os << t.name; }

std::string long_line() {
  std::string s;
  for (int i = 0; i < 100000; ++i) s.push_back(static_cast<char>('A' + i % 26));
  return s;
}

std::string binary_bytes() {
  std::string s;
  for (int i = 0; i < 5000; ++i) s.push_back(static_cast<char>((i * 7919) & 0xFF));
  return s;
}

class OddTextFiles : public ::testing::TestWithParam<OddText> {};

TEST_P(OddTextFiles, AsControlFileOfferTheirFirstLineCut) {
  TempDir dir;
  TempDir::write_file("GOMEMLET.CTL", GetParam().bytes);
  ProofProgram p(GOMEMLET_BINARY, dir.path());
  ASSERT_TRUE(p.pty().wait_for_text(21, "REMINDER FILENAME?: ", kWait)) << p.pty().screen().dump();
  ASSERT_TRUE(p.pty().wait_for_key_wait(kWait)) << p.pty().screen().dump();
  if (!GetParam().prompt.empty()) {
    EXPECT_EQ(p.pty().screen().text(21, 35, 30), GetParam().prompt) << p.pty().screen().dump();
  }
  p.pty().send(typed("M.DAT"));
  ASSERT_TRUE(p.pty().wait_until([&] { return p.main_screen_shown(); }, kWait))
      << p.pty().screen().dump();
  ASSERT_TRUE(p.end(kWait));
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), "M.DAT\r\n");
}

TEST_P(OddTextFiles, AsHelpFileArePagedAndLeftWithEsc) {
  TempDir dir;
  TempDir::write_file("GOMEMLET.HLP", GetParam().bytes);
  ProofProgram p(GOMEMLET_BINARY, dir.path());
  ASSERT_TRUE(p.open_main_screen(typed("M.DAT"), kWait));
  p.pty().send(xterm::f1);
  ASSERT_TRUE(p.pty().wait_for_text(1, " ESC=ESCAPE  ENTER=MORE HELP ", kWait))
      << p.pty().screen().dump();
  // Esc at a page end leaves; at the end of the file any key does.
  for (int i = 0; i < 20 && !p.main_screen_shown(); ++i) {
    p.pty().pump(150ms);
    if (!p.main_screen_shown()) p.pty().send(xterm::esc);
  }
  ASSERT_TRUE(p.pty().wait_until([&] { return p.main_screen_shown(); }, kWait))
      << p.pty().screen().dump();
  EXPECT_TRUE(p.pty().screen().unexpected().empty());
  ASSERT_TRUE(p.end(kWait));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, OddTextFiles,
    ::testing::Values(OddText{"ZeroBytes", "", std::string(30, ' ')},
                      // Too long to offer as it is: the prompt starts blank.
                      OddText{"LongLine", long_line() + "\r\n" + long_line(), std::string(30, ' ')},
                      OddText{"Binary", binary_bytes(), ""},
                      OddText{"NoLineEnd", "OLD.DAT", "OLD.DAT" + std::string(23, ' ')},
                      OddText{"OnlyEndOfFileMark", "\x1a" "after", std::string(30, ' ')},
                      OddText{"ManyShortLines", [] {
                                std::string s;
                                for (int i = 0; i < 3000; ++i) s += "\\\r\nline\r\n";
                                return s;
                              }(), "\\" + std::string(29, ' ')}),
    [](const auto& info) { return std::string(info.param.name); });

// A work file the listing cannot write: the listing ends with a message, and
// the memlet file keeps everything.
struct BadWorkFile {
  const char* name;
  std::function<void()> make;
  bool needs_permissions = false;
};
std::ostream& operator<<(std::ostream& os, const BadWorkFile& w) { return os << w.name; }

// The immutable flag (chattr +i): not even root may write the file.
bool set_immutable(const char* path, bool on) {
  const int fd = ::open(path, O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

class UnwritableWorkFile : public ::testing::TestWithParam<BadWorkFile> {};

// An immutable file could not be removed with its directory.
struct MutableAgain {
  ~MutableAgain() { (void)set_immutable("GOMEMLET.WRK", false); }
};

TEST_P(UnwritableWorkFile, EndsTheListingWithAMessageAndLosesNothing) {
  if (GetParam().needs_permissions && ::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TempDir dir;
  MutableAgain mutable_again;
  std::vector<MemletValues> memlets;
  for (int n = 1; n <= 30; ++n) {
    MemletValues m = sample_memlet(n, 5);
    m.date = "^^^^^^";  // every day: the listing has work to write
    memlets.push_back(m);
  }
  write_memlet_file("M.DAT", memlets, "000030");
  const std::string before = TempDir::read_file("M.DAT");
  GetParam().make();
  ProofProgram p(GOMEMLET_BINARY, dir.path());
  ASSERT_TRUE(p.open_main_screen(typed("M.DAT"), kWait));
  p.mark();
  p.pty().send(ActionKeys::list_one_day("010188"));
  // Whatever the program says, it says it on the message line and waits, or
  // comes back to the main screen with it.
  ASSERT_TRUE(p.pty().wait_until([&] { return p.seen_since_mark("WORK FILE"); }, kWait))
      << p.pty().screen().dump();
  // Each Enter only once the program waits for a key: one sent while it is
  // still on its way back would land on the main screen.
  for (int i = 0; i < 20 && p.pty().wait_for_key_wait(kWait) && !p.main_screen_shown(); ++i)
    p.pty().send("\r");
  ASSERT_TRUE(p.main_screen_shown()) << p.pty().screen().dump();
  ASSERT_TRUE(p.end(kWait));
  const MemletFileCheck c = check_memlet_file("M.DAT");
  ASSERT_EQ(c.problems(), "");
  EXPECT_EQ(c.memlets.size(), memlets.size());
  for (const auto& m : memlets) EXPECT_EQ(c.memlets.at(m.number), memlet_bytes(m));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnwritableWorkFile,
    ::testing::Values(
        BadWorkFile{"Directory", [] { fs::create_directory("GOMEMLET.WRK"); }},
        BadWorkFile{"DirectoryWithFiles",
                    [] {
                      fs::create_directory("GOMEMLET.WRK");
                      TempDir::write_file("GOMEMLET.WRK/keep", "keep");
                    }},
        BadWorkFile{"NotAKeyedFile", [] { TempDir::write_file("GOMEMLET.WRK", "a letter\r\n"); }},
        BadWorkFile{"ReadOnly",
                    [] {
                      TempDir::write_file("GOMEMLET.WRK", "");
                      ::chmod("GOMEMLET.WRK", 0444);
                      // Root writes read-only files: make it immutable instead.
                      if (::geteuid() == 0 && !set_immutable("GOMEMLET.WRK", true))
                        std::printf("no immutable files here: the work file stays writable\n");
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gm::test
