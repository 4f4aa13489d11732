// The keyed file's temporaries (creation and compaction write one, then
// rename it over the name) never open what already lies beside the file,
// and a file opened with set_follow_links(false) never follows a link.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "keyed_file/keyed_file.h"
#include "keyed_file_helpers.h"
#include "support/fakes.h"

namespace gm::test {
namespace {

namespace fs = std::filesystem;

void make_keyed_file(const std::string& path, int records) {
  PosixFileLayer files;
  KeyedFile f(files, Durability::scratch);
  ASSERT_EQ(st(f.open_output(path, 6)), "00");
  for (int i = 0; i < records; ++i) ASSERT_EQ(st(f.write(record_of(std::to_string(100000 + i), 40))), "00");
  f.close();
}

struct Neighbour {
  const char* name;
  std::function<void(const std::string&)> make;  // makes the given name
};
std::ostream& operator<<(std::ostream& os, const Neighbour& n) { return os << n.name; }

class BesideTheFile : public ::testing::TestWithParam<Neighbour> {};

TEST_P(BesideTheFile, AFixedTemporaryNameIsNeverOpenedByCreationOrCompaction) {
  TempDir dir;
  make_keyed_file("OTHER.DAT", 3);
  const std::string other = TempDir::read_file("OTHER.DAT");
  GetParam().make("M.DAT.kftmp");
  const auto neighbour = fs::symlink_status("M.DAT.kftmp").type();
  const std::string neighbour_bytes =
      neighbour == fs::file_type::regular ? TempDir::read_file("M.DAT.kftmp") : "";
  std::vector<std::string> names = TempDir::names();
  names.push_back("M.DAT");
  std::sort(names.begin(), names.end());

  PosixFileLayer files;
  KeyedFile f(files, Durability::synced);
  f.set_compaction_floor(4096);
  ASSERT_EQ(st(f.open_output("M.DAT", 6)), "00");
  ASSERT_EQ(st(f.close()), "00");
  ASSERT_EQ(st(f.open_io("M.DAT", 6)), "00");
  // Written and mostly deleted again: the log is compacted on the way.
  for (int i = 0; i < 200; ++i) ASSERT_EQ(st(f.write(record_of(std::to_string(200000 + i), 100))), "00");
  // Each compaction renames a new file over the name.
  int compactions = 0;
  for (int i = 0; i < 190; ++i) {
    const auto before = TempDir::inode_of("M.DAT");
    ASSERT_EQ(st(f.remove(std::to_string(200000 + i))), "00");
    compactions += TempDir::inode_of("M.DAT") != before ? 1 : 0;
  }
  EXPECT_GE(compactions, 1);
  ASSERT_EQ(st(f.close()), "00");

  EXPECT_EQ(contents_of(files, "M.DAT", 6).records.size(), 10u);
  EXPECT_EQ(fs::symlink_status("M.DAT.kftmp").type(), neighbour);
  if (neighbour == fs::file_type::regular) {
    EXPECT_EQ(TempDir::read_file("M.DAT.kftmp"), neighbour_bytes);
  }
  EXPECT_EQ(TempDir::read_file("OTHER.DAT"), other);
  EXPECT_EQ(TempDir::names(), names);  // no temporary left behind
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BesideTheFile,
    ::testing::Values(
        Neighbour{"SomeonesNotes", [](const std::string& p) { TempDir::write_file(p, "notes"); }},
        Neighbour{"LinkToAKeyedFile", [](const std::string& p) { fs::create_symlink("OTHER.DAT", p); }},
        Neighbour{"DanglingLink", [](const std::string& p) { fs::create_symlink("GONE.DAT", p); }},
        Neighbour{"Fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NotFollowingLinks, ALinkIsRefusedForUpdateAndWhatItPointsToIsUntouched) {
  TempDir dir;
  make_keyed_file("OTHER.DAT", 3);
  const std::string other = TempDir::read_file("OTHER.DAT");
  fs::create_symlink("OTHER.DAT", "W.DAT");
  fs::create_symlink("GONE.DAT", "D.DAT");
  PosixFileLayer files;
  KeyedFile f(files, Durability::scratch);
  f.set_follow_links(false);
  EXPECT_EQ(st(f.open_output("W.DAT", 6)), "94");
  EXPECT_EQ(st(f.open_io("W.DAT", 6)), "94");
  EXPECT_EQ(st(f.open_output("D.DAT", 6)), "94");
  EXPECT_EQ(TempDir::read_file("OTHER.DAT"), other);
  EXPECT_TRUE(fs::is_symlink("W.DAT"));
  EXPECT_TRUE(fs::is_symlink("D.DAT"));
  EXPECT_FALSE(fs::exists("GONE.DAT"));
  // A file of its own under the name is still emptied and used.
  ASSERT_EQ(st(f.open_output("N.DAT", 6)), "00");
  ASSERT_EQ(st(f.write(record_of("000001", 20))), "00");
  ASSERT_EQ(st(f.close()), "00");
  ASSERT_EQ(st(f.open_output("N.DAT", 6)), "00");
  EXPECT_EQ(f.record_count(), 0u);
  // By default a link is followed, as for a memlet file kept elsewhere.
  KeyedFile g(files, Durability::scratch);
  EXPECT_EQ(st(g.open_io("W.DAT", 6)), "00");
  EXPECT_EQ(g.record_count(), 3u);
}

}  // namespace
}  // namespace gm::test
