// A file whose name is given to another file while it is open (moved away
// and copied back, a backup restored over it): its opener writes nothing
// under the name again, neither by a change nor by a compaction, and tells
// so ("99"), while the new file's own opener goes on undisturbed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "keyed_file/keyed_file.h"
#include "keyed_file_helpers.h"
#include "support/fakes.h"
#include "support/fault_file_layer.h"

namespace gm::test {
namespace {

namespace fs = std::filesystem;

// Ten records, then the first five replaced nine times each: the dead
// entries outweigh the live ones, so that the next change compacts.
std::vector<std::string> make_file(const std::string& path) {
  PosixFileLayer files;
  KeyedFile f(files, Durability::scratch);
  f.set_compaction_floor(~std::uint64_t{0});
  EXPECT_EQ(st(f.open_output(path, 6)), "00");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(st(f.write(record_of(std::to_string(100000 + i), 200))), "00");
  for (int round = 0; round < 9; ++round)
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(st(f.replace(record_of(std::to_string(100000 + i), 200, char('a' + round)))), "00");
  f.close();
  return contents_of(files, path, 6).records;
}

// What `mv C.DAT C.BAK; cp C.BAK C.DAT` does: the name leads to a new file
// with the same bytes.
void give_name_to_copy() {
  fs::rename("C.DAT", "C.BAK");
  fs::copy_file("C.BAK", "C.DAT");
}

// A second opener takes the new file under the name and adds to it.
void add_through_new_file(const std::string& record) {
  PosixFileLayer files;
  KeyedFile b(files, Durability::synced);
  ASSERT_EQ(st(b.open_io("C.DAT", 6)), "00");
  ASSERT_EQ(st(b.write(record)), "00");
  ASSERT_EQ(st(b.close()), "00");
}

// The first opener, compacting at every chance.
void open_first(KeyedFile& a) {
  a.set_compaction_floor(0);
  ASSERT_EQ(st(a.open_io("C.DAT", 6)), "00");
}

std::vector<std::string> with(std::vector<std::string> records, const std::string& r) {
  records.push_back(r);
  std::sort(records.begin(), records.end());
  return records;
}

struct Change {
  const char* name;
  std::function<FileStatus(KeyedFile&)> make;
};
std::ostream& operator<<(std::ostream& os, const Change& c) { return os << c.name; }

const std::vector<Change>& changes() {
  static const std::vector<Change> all = {
      {"Write", [](KeyedFile& f) { return f.write(record_of("200000", 50)); }},
      {"Replace", [](KeyedFile& f) { return f.replace(record_of("100007", 50, 'r')); }},
      {"Remove", [](KeyedFile& f) { return f.remove("100008"); }},
      {"Batch", [](KeyedFile& f) {
         f.begin_batch();
         FileStatus s = f.write(record_of("200000", 50));
         if (s.ok()) s = f.remove("100009");
         if (!s.ok()) {
           f.abandon_batch();
           return s;
         }
         return f.commit_batch();
       }}};
  return all;
}

class NameGivenAway : public ::testing::TestWithParam<Change> {
 protected:
  void SetUp() override { original = make_file("C.DAT"); }
  // Every change the first opener tries is refused, and the file under the
  // name holds `before` (what the second opener found) and its record.
  void expect_first_opener_stopped(KeyedFile& a, const std::vector<std::string>& before) {
    for (const Change& c : changes()) EXPECT_EQ(st(c.make(a)), "99") << c.name;
    EXPECT_EQ(operation_name(a.last_error().operation), "replaced");
    EXPECT_EQ(describe(a.last_error()), "the name now leads to another file (replaced by another program)");
    // What it holds can still be read.
    std::string r;
    EXPECT_EQ(st(a.read("100003", r)), "00");
    EXPECT_EQ(st(a.close()), "00");
    PosixFileLayer real;
    EXPECT_EQ(contents_of(real, "C.DAT", 6).records, with(before, b_record));
    for (const std::string& name : TempDir::names()) EXPECT_EQ(name.find(".kftmp"), std::string::npos) << name;
  }
  // Just before the first exchange of two names, the name goes to a copy,
  // which the second opener adds to.
  void give_name_away_at_exchange(FaultFileLayer& files) {
    files.before(FileCall::exchange, 1, [this] {
      give_name_to_copy();
      PosixFileLayer real;
      copied = contents_of(real, "C.DAT", 6).records;
      add_through_new_file(b_record);
    });
  }
  TempDir dir;
  std::vector<std::string> original;
  std::vector<std::string> copied;  // what the second opener found
  const std::string b_record = record_of("300000", 60, 'b');
};

// The name is given away between two changes: the first opener's next
// change, which would compact, is refused before anything is renamed.
TEST_P(NameGivenAway, BetweenChangesTheNextChangeIsRefused) {
  FaultFileLayer files;
  KeyedFile a(files, Durability::synced);
  open_first(a);
  if (HasFatalFailure()) return;
  give_name_to_copy();
  add_through_new_file(b_record);
  EXPECT_EQ(st(GetParam().make(a)), "99");
  EXPECT_EQ(files.calls(FileCall::rename) + files.calls(FileCall::exchange), 0);
  expect_first_opener_stopped(a, original);
}

// The file moved away is most often the user's backup (`mv` before `cp`):
// a refused change is taken back out of it, so that it holds only what was
// acknowledged.
TEST_P(NameGivenAway, BetweenChangesTheMovedFileKeepsNothingOfTheRefusedChange) {
  FaultFileLayer files;
  KeyedFile a(files, Durability::synced);
  open_first(a);
  if (HasFatalFailure()) return;
  give_name_to_copy();
  EXPECT_EQ(st(GetParam().make(a)), "99");
  EXPECT_EQ(st(a.close()), "00");
  PosixFileLayer real;
  const auto moved = contents_of(real, "C.BAK", 6);
  EXPECT_EQ(moved.status, "00");
  EXPECT_EQ(moved.records, original);
}

// The name is given away after the change's check and before its
// compaction puts the new log in place: the two files are exchanged, the
// other one comes out, and they are exchanged back.
TEST_P(NameGivenAway, DuringCompactionTheFileUnderTheNameIsPutBack) {
  FaultFileLayer files;
  KeyedFile a(files, Durability::synced);
  open_first(a);
  if (HasFatalFailure()) return;
  give_name_away_at_exchange(files);
  EXPECT_EQ(st(GetParam().make(a)), "99");
  EXPECT_EQ(files.calls(FileCall::exchange), 2);
  // The copy was made after the change reached the first file.
  expect_first_opener_stopped(a, copied);
}

// Where the file system cannot exchange two names, the name is checked just
// before the rename.
TEST_P(NameGivenAway, WithoutExchangeTheNameIsCheckedBeforeTheRename) {
  FaultFileLayer files;
  files.fail(FileCall::exchange, 1, EINVAL, true);
  KeyedFile a(files, Durability::synced);
  open_first(a);
  if (HasFatalFailure()) return;
  give_name_away_at_exchange(files);
  EXPECT_EQ(st(GetParam().make(a)), "99");
  EXPECT_EQ(files.calls(FileCall::rename), 0);
  expect_first_opener_stopped(a, copied);
}

INSTANTIATE_TEST_SUITE_P(Changes, NameGivenAway, ::testing::ValuesIn(changes()),
                         [](const auto& info) { return std::string(info.param.name); });

// With the name its own, a file compacts as before when the file system
// cannot exchange names, and the old log goes.
TEST(CompactionWithoutExchange, RenamesTheNewLogInPlace) {
  TempDir dir;
  const std::vector<std::string> original = make_file("C.DAT");
  const auto inode = TempDir::inode_of("C.DAT");
  FaultFileLayer files;
  files.fail(FileCall::exchange, 1, ENOSYS, true);
  KeyedFile a(files, Durability::synced);
  open_first(a);
  if (HasFatalFailure()) return;
  ASSERT_EQ(st(a.write(record_of("200000", 50))), "00");
  EXPECT_EQ(files.calls(FileCall::rename), 1);
  EXPECT_NE(TempDir::inode_of("C.DAT"), inode);
  ASSERT_EQ(st(a.write(record_of("200001", 50))), "00");
  ASSERT_EQ(st(a.close()), "00");
  PosixFileLayer real;
  EXPECT_EQ(contents_of(real, "C.DAT", 6).records,
            with(with(original, record_of("200000", 50)), record_of("200001", 50)));
  EXPECT_EQ(TempDir::names(), std::vector<std::string>{"C.DAT"});
}

// The name moved away and nothing put under it: the change is refused too.
TEST(NameRemoved, TheNextChangeIsRefusedAndTheMovedFileKeepsItsRecords) {
  TempDir dir;
  const std::vector<std::string> original = make_file("C.DAT");
  PosixFileLayer files;
  KeyedFile a(files, Durability::synced);
  open_first(a);
  if (HasFatalFailure()) return;
  fs::rename("C.DAT", "C.BAK");
  EXPECT_EQ(st(a.write(record_of("200000", 50))), "99");
  EXPECT_EQ(st(a.remove("100001")), "99");
  EXPECT_EQ(st(a.close()), "00");
  EXPECT_EQ(TempDir::names(), std::vector<std::string>{"C.BAK"});
  EXPECT_EQ(contents_of(files, "C.BAK", 6).status, "00");
}

}  // namespace
}  // namespace gm::test
