// The file behind a name: a second opener is refused even when the holder
// replaces the file (compaction) between its calls, and a file reached
// through a symbolic or a hard link stays one file under all its names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "keyed_file/keyed_file.h"
#include "keyed_file_helpers.h"
#include "support/fakes.h"
#include "support/fault_file_layer.h"

namespace gm::test {
namespace {

std::string six(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%06d", n);
  return b;
}

void make_file(const std::string& name, int records) {
  PosixFileLayer files;
  KeyedFile f(files, Durability::synced);
  ASSERT_EQ(st(f.open_output(name, 6)), "00");
  for (int i = 0; i < records; ++i) ASSERT_EQ(st(f.write(record_of(six(i), 100))), "00");
  ASSERT_EQ(st(f.close()), "00");
}

// Changes made through `holder` until it compacts, which gives the name a
// new file.
void compact(KeyedFile& holder, const std::string& path) {
  const auto before = TempDir::inode_of(path);
  for (int i = 0; i < 50 && TempDir::inode_of(path) == before; ++i) {
    ASSERT_EQ(st(holder.write(record_of("900000", 400))), "00");
    ASSERT_EQ(st(holder.remove("900000")), "00");
  }
  ASSERT_NE(TempDir::inode_of(path), before) << "the holder did not compact";
}

enum class Open { io, input, output };
FileStatus open_as(KeyedFile& f, Open how, const std::string& path) {
  switch (how) {
    case Open::io: return f.open_io(path, 6);
    case Open::input: return f.open_input(path, 6);
    default: return f.open_output(path, 6);
  }
}

TEST(SecondOpener, IsRefusedWhateverTheHolderDoesBetweenItsCalls) {
  for (Open how : {Open::io, Open::input, Open::output}) {
    bool fired = true;
    for (int n = 1; fired; ++n) {
      SCOPED_TRACE("open " + std::to_string(static_cast<int>(how)) + ", before call " +
                   std::to_string(n));
      TempDir dir;
      make_file("F.DAT", 3);
      PosixFileLayer real;
      KeyedFile holder(real, Durability::synced);
      holder.set_compaction_floor(0);
      ASSERT_EQ(st(holder.open_io("F.DAT", 6)), "00");
      FaultFileLayer files;
      fired = false;
      files.before_call(n, [&] {
        fired = true;
        compact(holder, "F.DAT");
      });
      KeyedFile second(files, Durability::synced);
      EXPECT_EQ(st(open_as(second, how, "F.DAT")), "92");
      EXPECT_FALSE(second.is_open());
      EXPECT_EQ(operation_name(second.last_error().operation), "lock");
      // Everything the holder acknowledges is in the file with the name.
      ASSERT_EQ(st(holder.write(record_of("000007", 50))), "00");
      ASSERT_EQ(st(holder.close()), "00");
      EXPECT_EQ(contents_of(real, "F.DAT", 6).records.size(), 4u);
      if (HasFailure()) return;
    }
  }
}

TEST(SecondOpener, GetsTheFileWithTheNameWhenAnotherCompactsAndEndsBetweenItsCalls) {
  bool fired = true;
  for (int n = 1; fired; ++n) {
    SCOPED_TRACE("before call " + std::to_string(n));
    TempDir dir;
    make_file("F.DAT", 3);
    PosixFileLayer real;
    FaultFileLayer files;
    fired = false;
    bool other_wrote = false;
    files.before_call(n, [&] {
      fired = true;
      KeyedFile other(real, Durability::synced);
      other.set_compaction_floor(0);
      if (!other.open_io("F.DAT", 6).ok()) return;  // the opener holds it already
      ASSERT_EQ(st(other.write(record_of("000008", 50))), "00");
      compact(other, "F.DAT");
      other_wrote = other.close().ok();
    });
    KeyedFile f(files, Durability::synced);
    ASSERT_EQ(st(f.open_io("F.DAT", 6)), "00");
    std::string r;
    EXPECT_EQ(st(f.read("000008", r)), other_wrote ? "00" : "23");
    ASSERT_EQ(st(f.write(record_of("000009", 50))), "00");
    ASSERT_EQ(st(f.close()), "00");
    EXPECT_EQ(contents_of(real, "F.DAT", 6).records.size(), other_wrote ? 5u : 4u);
    if (HasFailure()) return;
  }
}

// 430 records, then every other one deleted: the log is past the compaction
// floor and mostly dead, so the deletes compact it (unless it may not be).
void fill_and_delete_half(KeyedFile& f, const std::string& name) {
  {
    // The adds unsynced, to keep the test quick: the deletes are synced.
    PosixFileLayer files;
    KeyedFile adds(files, Durability::scratch);
    ASSERT_EQ(st(adds.open_output(name, 6)), "00");
    for (int i = 0; i < 430; ++i) ASSERT_EQ(st(adds.write(record_of(six(i), 150))), "00");
    ASSERT_EQ(st(adds.close()), "00");
  }
  ASSERT_EQ(st(f.open_io(name, 6)), "00");
  for (int i = 0; i < 430; i += 2) ASSERT_EQ(st(f.remove(six(i))), "00");
}

void expect_odd_records(FileLayer& files, const std::string& name, std::size_t extra = 0) {
  const Contents c = contents_of(files, name, 6);
  ASSERT_EQ(c.status, "00") << name;
  ASSERT_EQ(c.records.size(), 215u + extra) << name;
  for (std::size_t i = 0; i < 215; ++i) EXPECT_EQ(c.records[i], record_of(six(2 * i + 1), 150));
}

TEST(Links, AFileBehindASymbolicLinkIsCreatedCompactedAndLockedThere) {
  struct Case {
    std::string name, link, target, real;
  } cases[] = {
      {"Relative", "L.DAT", "real/F.DAT", "real/F.DAT"},
      {"FromAnotherFolder", "links/L.DAT", "../real/F.DAT", "real/F.DAT"},
      {"ThroughTwoLinks", "L2.DAT", "L.DAT", "real/F.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ::mkdir("real", 0755);
    ::mkdir("links", 0755);
    ASSERT_EQ(::symlink(c.target.c_str(), c.link.c_str()), 0);
    if (c.target == "L.DAT") {
      ASSERT_EQ(::symlink("real/F.DAT", "L.DAT"), 0);
    }
    PosixFileLayer files;
    KeyedFile f(files, Durability::synced);
    // A link to nothing is a missing file; one created through it is
    // created where it points.
    EXPECT_EQ(st(f.open_io(c.link, 6)), "91");
    EXPECT_EQ(describe(f.last_error()), "no such file or directory");
    fill_and_delete_half(f, c.link);
    if (HasFatalFailure()) return;
    const auto compacted = TempDir::inode_of(c.real);
    // The real file is held under every name.
    KeyedFile second(files, Durability::synced);
    EXPECT_EQ(st(second.open_io(c.real, 6)), "92");
    EXPECT_EQ(st(second.open_input(c.link, 6)), "92");
    ASSERT_EQ(st(f.write(record_of("999999", 150))), "00");
    ASSERT_EQ(st(f.close()), "00");
    EXPECT_TRUE(TempDir::is_link(c.link));
    EXPECT_EQ(TempDir::inode_of(c.link), compacted);
    expect_odd_records(files, c.real, 1);
    expect_odd_records(files, c.link, 1);
    EXPECT_FALSE(TempDir::exists(c.link + ".kftmp"));
    EXPECT_FALSE(TempDir::exists(c.real + ".kftmp"));
  }
}

TEST(Links, AFileWithAnotherHardLinkIsNeverCompacted) {
  TempDir dir;
  PosixFileLayer files;
  KeyedFile f(files, Durability::synced);
  ASSERT_EQ(st(f.open_output("F.DAT", 6)), "00");
  ASSERT_EQ(st(f.close()), "00");
  ASSERT_EQ(::link("F.DAT", "H.DAT"), 0);
  const auto ino = TempDir::inode_of("F.DAT");
  fill_and_delete_half(f, "F.DAT");
  if (HasFatalFailure()) return;
  KeyedFile second(files, Durability::synced);
  EXPECT_EQ(st(second.open_io("H.DAT", 6)), "92");
  ASSERT_EQ(st(f.close()), "00");
  EXPECT_EQ(TempDir::inode_of("F.DAT"), ino);
  EXPECT_EQ(TempDir::inode_of("H.DAT"), ino);
  expect_odd_records(files, "H.DAT");

  // With one name again, the same use compacts.
  ASSERT_EQ(::unlink("H.DAT"), 0);
  ASSERT_EQ(st(f.open_io("F.DAT", 6)), "00");
  ASSERT_EQ(st(f.write(record_of("999999", 150))), "00");
  ASSERT_EQ(st(f.remove("999999")), "00");
  ASSERT_EQ(st(f.close()), "00");
  EXPECT_NE(TempDir::inode_of("F.DAT"), ino);
  expect_odd_records(files, "F.DAT");
}

}  // namespace
}  // namespace gm::test
