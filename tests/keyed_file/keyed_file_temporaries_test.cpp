// The keyed file's temporaries (creation, compaction and a file built
// aside write one, then put it under the name) never open what already
// lies beside the file, are locked while they are written, and leave
// nothing behind when they are given up; the leftovers of killed writers
// are removed at the next open for update. A file opened with
// set_follow_links(false) never follows a link.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <new>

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

// The names in the directory that are temporaries of some file.
std::vector<std::string> temporaries() {
  std::vector<std::string> out;
  for (const std::string& n : TempDir::names())
    if (n.find(".kftmp.") != std::string::npos) out.push_back(n);
  return out;
}

// Whether another open file may lock the file under the name: false while
// its writer holds it.
bool lockable(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

std::vector<std::string> records_of(int from, int count, std::size_t length = 40) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(record_of(std::to_string(from + i), length));
  return out;
}

TEST(BuildAside, NothingHasTheNameUntilItIsPublishedWholeAndDurable) {
  TempDir dir;
  FaultFileLayer files;
  KeyedFile f(files, Durability::scratch);
  ASSERT_EQ(st(f.open_build("N.DAT", 6)), "00");
  EXPECT_TRUE(f.building());
  const std::vector<std::string> recs = records_of(100000, 3000);
  for (const auto& r : recs) ASSERT_EQ(st(f.write(r)), "00");
  EXPECT_FALSE(TempDir::exists("N.DAT"));
  const std::vector<std::string> temps = temporaries();
  ASSERT_EQ(temps.size(), 1u);
  EXPECT_EQ(temps[0].rfind("N.DAT.kftmp.", 0), 0u) << temps[0];
  EXPECT_FALSE(lockable(temps[0])) << "its writer holds it";
  ASSERT_EQ(st(f.publish()), "00");
  EXPECT_FALSE(f.building());
  EXPECT_EQ(temporaries(), std::vector<std::string>{});
  EXPECT_FALSE(lockable("N.DAT")) << "open for update, as after open_output";
  // The power goes: the file is there with every record.
  files.power_loss();
  PosixFileLayer real;
  EXPECT_EQ(contents_of(real, "N.DAT", 6).records, recs);
  EXPECT_EQ(TempDir::names(), std::vector<std::string>{"N.DAT"});
}

TEST(BuildAside, PublishedItGoesOnAsAFileOpenForUpdate) {
  TempDir dir;
  PosixFileLayer files;
  KeyedFile f(files, Durability::synced);
  ASSERT_EQ(st(f.open_build("N.DAT", 6)), "00");
  ASSERT_EQ(st(f.write(record_of("000001", 30))), "00");
  ASSERT_EQ(st(f.publish()), "00");
  EXPECT_EQ(st(f.publish()), "96");
  ASSERT_EQ(st(f.write(record_of("000002", 30))), "00");
  ASSERT_EQ(st(f.close()), "00");
  EXPECT_EQ(contents_of(files, "N.DAT", 6).records,
            (std::vector<std::string>{record_of("000001", 30), record_of("000002", 30)}));
}

TEST(BuildAside, GivenUpItLeavesNothing) {
  TempDir dir;
  PosixFileLayer files;
  {
    KeyedFile f(files, Durability::scratch);
    ASSERT_EQ(st(f.open_build("N.DAT", 6)), "00");
    for (const auto& r : records_of(100000, 3000)) ASSERT_EQ(st(f.write(r)), "00");
    ASSERT_EQ(st(f.close()), "00");
    EXPECT_EQ(TempDir::names(), std::vector<std::string>{});
    ASSERT_EQ(st(f.open_build("N.DAT", 6)), "00");
    ASSERT_EQ(st(f.write(record_of("000001", 30))), "00");
  }  // destroyed unpublished
  EXPECT_EQ(TempDir::names(), std::vector<std::string>{});
}

// Someone makes the file while it is being built: theirs stays, and the
// build, refused the name, leaves nothing. The temporary, locked by its
// writer, outlives the other opener's clean-up of leftovers.
TEST(BuildAside, ANameTakenMeanwhileIsNotReplaced) {
  TempDir dir;
  PosixFileLayer files;
  KeyedFile f(files, Durability::scratch);
  ASSERT_EQ(st(f.open_build("N.DAT", 6)), "00");
  ASSERT_EQ(st(f.write(record_of("000001", 30))), "00");
  {
    KeyedFile other(files, Durability::synced);
    ASSERT_EQ(st(other.open_output("N.DAT", 6)), "00");
    ASSERT_EQ(st(other.write(record_of("000009", 30))), "00");
  }
  EXPECT_EQ(temporaries().size(), 1u);
  EXPECT_EQ(st(f.publish()), "92");
  EXPECT_EQ(f.last_error().error, EEXIST);
  EXPECT_TRUE(f.building());
  ASSERT_EQ(st(f.close()), "00");
  EXPECT_EQ(TempDir::names(), std::vector<std::string>{"N.DAT"});
  EXPECT_EQ(contents_of(files, "N.DAT", 6).records, std::vector<std::string>{record_of("000009", 30)});
}

// Through a link to a name that does not exist yet, the file is built
// beside the link's target and takes the target's name.
TEST(BuildAside, ThroughALinkItIsBuiltBesideTheTarget) {
  TempDir dir;
  fs::create_directory("D");
  fs::create_symlink("D/N.DAT", "L.DAT");
  PosixFileLayer files;
  KeyedFile f(files, Durability::scratch);
  ASSERT_EQ(st(f.open_build("L.DAT", 6)), "00");
  std::vector<std::string> in_d;
  for (const auto& e : fs::directory_iterator("D")) in_d.push_back(e.path().filename().string());
  ASSERT_EQ(in_d.size(), 1u);
  EXPECT_EQ(in_d[0].rfind("N.DAT.kftmp.", 0), 0u);
  ASSERT_EQ(st(f.publish()), "00");
  ASSERT_EQ(st(f.close()), "00");
  EXPECT_TRUE(fs::is_symlink("L.DAT"));
  EXPECT_EQ(contents_of(files, "D/N.DAT", 6).status, "00");
}

// The moment a temporary's name is about to be taken, a link to a keyed
// file appears under it: the temporary goes under another name, and the
// link and the file it points to stay as they are.
struct Writer {
  const char* name;
  std::function<void(KeyedFile&)> run;  // makes or changes M.DAT
};
std::ostream& operator<<(std::ostream& os, const Writer& w) { return os << w.name; }

class LinkPlantedAtOpen : public ::testing::TestWithParam<Writer> {};

TEST_P(LinkPlantedAtOpen, IsNeverFollowed) {
  TempDir dir;
  make_keyed_file("OTHER.DAT", 3);
  const std::string other = TempDir::read_file("OTHER.DAT");
  FaultFileLayer files;
  std::string planted;
  files.before_open([&](const std::string& path) {
    if (planted.empty() && path.find(".kftmp.") != std::string::npos) {
      planted = path;
      fs::create_symlink("OTHER.DAT", path);
    }
  });
  KeyedFile f(files, Durability::synced);
  f.set_compaction_floor(0);
  GetParam().run(f);
  ASSERT_EQ(st(f.close()), "00");
  ASSERT_FALSE(planted.empty());
  EXPECT_TRUE(fs::is_symlink(planted));
  EXPECT_EQ(TempDir::read_file("OTHER.DAT"), other);
  EXPECT_EQ(contents_of(files, "M.DAT", 6).status, "00");
  EXPECT_EQ(temporaries(), std::vector<std::string>{fs::path(planted).filename().string()});
}

INSTANTIATE_TEST_SUITE_P(
    Writers, LinkPlantedAtOpen,
    ::testing::Values(Writer{"Creation", [](KeyedFile& f) { ASSERT_EQ(st(f.open_output("M.DAT", 6)), "00"); }},
                      Writer{"Compaction",
                             [](KeyedFile& f) {
                               make_keyed_file("M.DAT", 3);
                               ASSERT_EQ(st(f.open_io("M.DAT", 6)), "00");
                               ASSERT_EQ(st(f.remove("100000")), "00");
                               ASSERT_EQ(st(f.remove("100001")), "00");
                             }},
                      Writer{"Build",
                             [](KeyedFile& f) {
                               ASSERT_EQ(st(f.open_build("M.DAT", 6)), "00");
                               ASSERT_EQ(st(f.publish()), "00");
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

// A compaction's temporary is locked by its writer from its creation until
// it is put in place.
TEST(CompactionTemporary, IsLockedWhileItIsWritten) {
  TempDir dir;
  make_keyed_file("M.DAT", 3);
  FaultFileLayer files;
  KeyedFile f(files, Durability::synced);
  f.set_compaction_floor(0);
  ASSERT_EQ(st(f.open_io("M.DAT", 6)), "00");
  std::vector<std::string> seen;
  bool free = true;
  files.before(FileCall::exchange, 1, [&] {
    seen = temporaries();
    for (const auto& t : seen) free = free && lockable(t);
  });
  ASSERT_EQ(st(f.remove("100000")), "00");
  ASSERT_EQ(st(f.remove("100001")), "00");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(free);
  EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

// An exception unwinding out of a compaction (memory running out) takes its
// temporary with it; the change it followed is made, and the file goes on.
TEST(CompactionTemporary, IsRemovedWhenAnExceptionUnwinds) {
  TempDir dir;
  make_keyed_file("M.DAT", 3);
  FaultFileLayer files;
  KeyedFile f(files, Durability::synced);
  f.set_compaction_floor(0);
  ASSERT_EQ(st(f.open_io("M.DAT", 6)), "00");
  ASSERT_EQ(st(f.remove("100000")), "00");
  files.before(FileCall::exchange, 1, [] { throw std::bad_alloc(); });
  EXPECT_THROW(f.remove("100001"), std::bad_alloc);
  EXPECT_EQ(temporaries(), std::vector<std::string>{});
  ASSERT_EQ(st(f.write(record_of("100009", 40))), "00");
  ASSERT_EQ(st(f.close()), "00");
  EXPECT_EQ(contents_of(files, "M.DAT", 6).records,
            (std::vector<std::string>{record_of("100002", 40), record_of("100009", 40)}));
  EXPECT_EQ(TempDir::names(), (std::vector<std::string>{"M.DAT"}));
}

// What killed writers leave beside a file, and what else may lie there.
struct Neighbourhood {
  std::vector<std::string> removed, kept;
  int held_fd = -1;  // locks the one that a writer still holds
  Neighbourhood() {
    auto file = [](const std::string& n, std::string_view bytes) { TempDir::write_file(n, bytes); };
    make_keyed_file("OTHER.DAT", 3);
    // Leftovers: a whole log, an empty file, a header cut short, someone's
    // bytes under the exact pattern.
    fs::copy_file("OTHER.DAT", "M.DAT.kftmp.0123abcd");
    file("M.DAT.kftmp.deadbeef", "");
    file("M.DAT.kftmp.00000000", std::string("\x8bGM", 3));
    file("M.DAT.kftmp.ffffffff", "anything");
    removed = {"M.DAT.kftmp.0123abcd", "M.DAT.kftmp.deadbeef", "M.DAT.kftmp.00000000",
               "M.DAT.kftmp.ffffffff"};
    // A temporary its writer still holds.
    file("M.DAT.kftmp.11111111", "being written");
    held_fd = ::open("M.DAT.kftmp.11111111", O_RDWR | O_CLOEXEC);
    ::flock(held_fd, LOCK_EX);
    // Links, a directory and a FIFO under the pattern, and other names.
    fs::create_symlink("OTHER.DAT", "M.DAT.kftmp.22222222");
    fs::create_symlink("GONE.DAT", "M.DAT.kftmp.33333333");
    fs::create_directory("M.DAT.kftmp.44444444");
    ::mkfifo("M.DAT.kftmp.55555555", 0644);
    for (const char* n : {"M.DAT.kftmp.ABCDEF01", "M.DAT.kftmp.1234567", "M.DAT.kftmp.123456789",
                          "M.DAT.kftmp.1234567g", "M.DAT.kftmp", "M.DATX.kftmp.01234567",
                          "X.DAT.kftmp.01234567", "M.DAT.kftmp_01234567", "M.DAT.KFTMP.01234567"})
      file(n, "not ours");
    kept = {"M.DAT.kftmp.11111111", "M.DAT.kftmp.22222222", "M.DAT.kftmp.33333333",
            "M.DAT.kftmp.44444444", "M.DAT.kftmp.55555555", "M.DAT.kftmp.ABCDEF01",
            "M.DAT.kftmp.1234567",  "M.DAT.kftmp.123456789", "M.DAT.kftmp.1234567g",
            "M.DAT.kftmp",          "M.DATX.kftmp.01234567", "X.DAT.kftmp.01234567",
            "M.DAT.kftmp_01234567", "M.DAT.KFTMP.01234567", "OTHER.DAT"};
  }
  ~Neighbourhood() {
    if (held_fd >= 0) ::close(held_fd);
  }
  // What the directory must hold after the open, with the file itself.
  std::vector<std::string> after_open() const {
    std::vector<std::string> names = kept;
    names.push_back("M.DAT");
    std::sort(names.begin(), names.end());
    return names;
  }
};

struct Opening {
  const char* name;
  bool file_exists;
  std::function<FileStatus(KeyedFile&)> open;
};
std::ostream& operator<<(std::ostream& os, const Opening& o) { return os << o.name; }

class Leftovers : public ::testing::TestWithParam<Opening> {};

TEST_P(Leftovers, AreRemovedAtOpenForUpdateAndNothingElseIs) {
  TempDir dir;
  if (GetParam().file_exists) make_keyed_file("M.DAT", 3);
  Neighbourhood n;
  const std::string other = TempDir::read_file("OTHER.DAT");
  PosixFileLayer files;
  {
    // Opening for reading changes nothing.
    KeyedFile reader(files, Durability::scratch);
    if (GetParam().file_exists) {
      ASSERT_EQ(st(reader.open_input("M.DAT", 6)), "00");
      std::vector<std::string> all = n.after_open();
      for (const auto& r : n.removed) all.push_back(r);
      std::sort(all.begin(), all.end());
      EXPECT_EQ(TempDir::names(), all);
    }
  }
  KeyedFile f(files, Durability::synced);
  ASSERT_EQ(st(GetParam().open(f)), "00");
  EXPECT_EQ(TempDir::names(), n.after_open());
  EXPECT_EQ(TempDir::read_file("OTHER.DAT"), other);
  EXPECT_EQ(TempDir::read_file("M.DAT.kftmp.11111111"), "being written");
  ASSERT_EQ(st(f.close()), "00");
  // Once its writer is gone, the held one is a leftover too.
  ::close(n.held_fd);
  n.held_fd = -1;
  ASSERT_EQ(st(f.open_io("M.DAT", 6)), "00");
  EXPECT_FALSE(TempDir::exists("M.DAT.kftmp.11111111"));
}

INSTANTIATE_TEST_SUITE_P(
    Opens, Leftovers,
    ::testing::Values(Opening{"OpenIo", true, [](KeyedFile& f) { return f.open_io("M.DAT", 6); }},
                      Opening{"OpenOutputOverAFile", true,
                              [](KeyedFile& f) { return f.open_output("M.DAT", 6); }},
                      Opening{"OpenOutputOfANewFile", false,
                              [](KeyedFile& f) { return f.open_output("M.DAT", 6); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gm::test
