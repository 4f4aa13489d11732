// Files that must not be opened for update are refused with a "9x" status
// and left exactly as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "keyed_file/keyed_file.h"
#include "keyed_file_helpers.h"
#include "support/fakes.h"

namespace gm::test {
namespace {

// Tries to open files that are foreign, damaged, missing, unreadable or already open, and checks
// that a refusal leaves them as they were. A RefusedCase makes X.DAT and gives the status expected
// from open_io, open_input and open_output, which are tried in that order because open_output may
// empty the file. It does so only to a file it recognises as a keyed one, even if damaged. The
// later tests cover permissions, locks between openers and leftover temporaries.
struct RefusedCase {
  std::string name;
  std::function<void()> make;  // makes "X.DAT"
  std::string open_io;
  std::string open_input;
  std::string open_output;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedFiles : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFiles, AreRefusedAndNeverTouched) {
  const RefusedCase& c = GetParam();
  TempDir dir;
  PosixFileLayer files;
  c.make();
  // A directory has no bytes to compare, so for it only the kind is checked.
  const bool is_dir = std::filesystem::is_directory("X.DAT");
  const std::string before = is_dir ? "" : TempDir::read_file("X.DAT");
  auto untouched = [&] {
    if (is_dir) return std::filesystem::is_directory("X.DAT");
    return TempDir::read_file("X.DAT") == before;
  };
  // One object makes all three attempts, so a refused open must leave it closed and ready to try
  // again.
  KeyedFile f(files, Durability::synced);
  EXPECT_EQ(st(f.open_io("X.DAT", 6)), c.open_io);
  EXPECT_EQ(st(f.open_input("X.DAT", 6)), c.open_input);
  EXPECT_FALSE(f.is_open());
  EXPECT_TRUE(untouched());
  // open_output empties a file of ours, damaged or not; anything else stays.
  EXPECT_EQ(st(f.open_output("X.DAT", 6)), c.open_output);
  if (c.open_output != "00") {
    EXPECT_TRUE(untouched());
  }
}

// Returns the bytes of a good file: a 16 byte header, then entries of 38, 88 and 98 bytes, 240 in
// all. Its own TempDir keeps V.DAT out of the caller's directory.
std::string valid_file_bytes() {
  TempDir tmp;
  PosixFileLayer files;
  KeyedFile f(files, Durability::synced);
  f.open_output("V.DAT", 6);
  f.write(record_of("000000", 30));
  f.write(record_of("000001", 80));
  f.write(record_of("000002", 90));
  f.close();
  return TempDir::read_file("V.DAT");
}

// Empty and foreign files are refused in all three modes. The last three kinds still begin as a
// keyed file does, so open_output takes them with 00 although the other two modes refuse them.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusedFiles,
    ::testing::Values(
        RefusedCase{"Directory", [] { ::mkdir("X.DAT", 0755); }, "94", "94", "94"},
        RefusedCase{"EmptyFile", [] { TempDir::write_file("X.DAT", ""); }, "93", "93", "93"},
        RefusedCase{"ForeignText",
                    [] { TempDir::write_file("X.DAT", "000000 some other program's data\n"); },
                    "93", "93", "93"},
        RefusedCase{"ForeignBinary",
                    [] { TempDir::write_file("X.DAT", std::string(4096, '\0')); }, "93", "93",
                    "93"},
        RefusedCase{"OtherVersion",
                    [] {
                      std::string b = valid_file_bytes();
                      b[8] = 2;  // a later version of the format
                      TempDir::write_file("X.DAT", b);
                    },
                    "93", "93", "00"},
        RefusedCase{"DamagedHeader",
                    [] {
                      std::string b = valid_file_bytes();
                      b[13] ^= 0x10;
                      TempDir::write_file("X.DAT", b);
                    },
                    "93", "93", "00"},
        RefusedCase{"FlippedBitInTheMiddle",
                    [] {
                      std::string b = valid_file_bytes();
                      // Offset 74 is byte 12 of the record with key 000001. A whole third entry
                      // follows, so this cannot pass for a torn last write.
                      b[16 + 38 + 20] ^= 0x04;  // inside the second entry
                      TempDir::write_file("X.DAT", b);
                    },
                    "93", "93", "00"}),
    [](const auto& info) { return info.param.name; });

TEST(RefusedFilesOutput, ForeignFileSurvivesOpenOutput) {
  TempDir dir;
  PosixFileLayer files;
  // The space after \x04 ends the hex escape; a letter a directly behind it would be read as
  // another digit.
  const std::string foreign = "PK\x03\x04 an archive of someone else";
  TempDir::write_file("X.DAT", foreign);
  KeyedFile f(files, Durability::scratch);
  EXPECT_EQ(st(f.open_output("X.DAT", 6)), "93");
  EXPECT_EQ(TempDir::read_file("X.DAT"), foreign);
}

TEST(RefusedFilesMissing, OpenIoAndInputSayTheFileDoesNotExist) {
  TempDir dir;
  PosixFileLayer files;
  KeyedFile f(files, Durability::synced);
  EXPECT_EQ(st(f.open_io("NONE.DAT", 6)), "91");
  EXPECT_EQ(st(f.open_input("NONE.DAT", 6)), "91");
  EXPECT_FALSE(TempDir::exists("NONE.DAT"));
}

TEST(RefusedFilesPermission, FileWithoutReadPermission) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir dir;
  PosixFileLayer files;
  TempDir::write_file("X.DAT", valid_file_bytes());
  ::chmod("X.DAT", 0200);
  KeyedFile f(files, Durability::synced);
  EXPECT_EQ(st(f.open_io("X.DAT", 6)), "94");
  // open_output fails too, though writing is permitted: it has to read the file to tell whether it
  // may be emptied.
  EXPECT_EQ(st(f.open_output("X.DAT", 6)), "94");
  ::chmod("X.DAT", 0600);
  EXPECT_EQ(contents_of(files, "X.DAT", 6).records.size(), 3u);
}

TEST(KeyedFileLock, SecondOpenerIsRefusedWhileTheFileIsOpenForUpdate) {
  TempDir dir;
  PosixFileLayer files;
  KeyedFile first(files, Durability::synced);
  ASSERT_EQ(st(first.open_output("M.DAT", 6)), "00");
  ASSERT_EQ(st(first.write(record_of("000000", 30))), "00");
  const std::string before = TempDir::read_file("M.DAT");
  KeyedFile second(files, Durability::synced);
  // The lock also holds between two objects in one process, and it stops open_output before the
  // file is emptied.
  EXPECT_EQ(st(second.open_io("M.DAT", 6)), "92");
  EXPECT_EQ(st(second.open_input("M.DAT", 6)), "92");
  EXPECT_EQ(st(second.open_output("M.DAT", 6)), "92");
  EXPECT_EQ(TempDir::read_file("M.DAT"), before);
  first.close();
  EXPECT_EQ(st(second.open_io("M.DAT", 6)), "00");
}

TEST(KeyedFileLock, ReadersShareAndKeepUpdatersOut) {
  TempDir dir;
  PosixFileLayer files;
  {
    // The scope ends w's hold on the file before the readers open it.
    KeyedFile w(files, Durability::scratch);
    ASSERT_EQ(st(w.open_output("W.DAT", 17)), "00");
  }
  KeyedFile a(files, Durability::scratch), b(files, Durability::scratch);
  EXPECT_EQ(st(a.open_input("W.DAT", 17)), "00");
  EXPECT_EQ(st(b.open_input("W.DAT", 17)), "00");
  KeyedFile c(files, Durability::scratch);
  EXPECT_EQ(st(c.open_io("W.DAT", 17)), "92");
}

TEST(KeyedFileTemporaries, StaleTemporaryOfOursIsRemovedAtOpenForeignOneStays) {
  TempDir dir;
  PosixFileLayer files;
  TempDir::write_file("M.DAT", valid_file_bytes());
  // 40 bytes are the header and the first 24 bytes of a 38 byte entry, like a temporary whose
  // writing was cut short. It still counts as ours and is removed.
  TempDir::write_file("M.DAT.kftmp", valid_file_bytes().substr(0, 40));
  TempDir::write_file("N.DAT", valid_file_bytes());
  TempDir::write_file("N.DAT.kftmp", "someone's notes");
  KeyedFile m(files, Durability::synced), n(files, Durability::synced);
  ASSERT_EQ(st(m.open_io("M.DAT", 6)), "00");
  ASSERT_EQ(st(n.open_io("N.DAT", 6)), "00");
  EXPECT_FALSE(TempDir::exists("M.DAT.kftmp"));
  EXPECT_EQ(TempDir::read_file("N.DAT.kftmp"), "someone's notes");
}

}  // namespace
}  // namespace gm::test
