// Files large enough that their log is read at open in several blocks, with
// entries carried across the blocks' ends, and logs out of key order,
// whose entries are sorted and merged: the same records come back, changes
// after the open work, and damage is still refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "keyed_file/keyed_file.h"
#include "keyed_file_helpers.h"
#include "support/fakes.h"
#include "support/fault_file_layer.h"

namespace gm::test {
namespace {

using Model = State;

std::string key_of(int i) {
  char k[16];
  std::snprintf(k, sizeof k, "%06d", i);
  return k;
}

std::vector<std::string> walk(KeyedFile& f) {
  std::vector<std::string> v;
  std::string r;
  EXPECT_EQ(st(f.start_not_less("")), "00");
  while (f.read_next(r).ok()) v.push_back(r);
  return v;
}

class LargeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Over a megabyte, written in key order.
    KeyedFile f(files, Durability::scratch);
    ASSERT_EQ(st(f.open_output("L.DAT", 6)), "00");
    for (int i = 0; i < 12000; i += 2) {
      std::string r = record_of(key_of(i), 30 + (i * 53) % 400);
      ASSERT_EQ(st(f.write(r)), "00");
      model[key_of(i)] = r;
    }
    ASSERT_EQ(st(f.close()), "00");
  }
  TempDir dir;
  FaultFileLayer files;
  Model model;
};

TEST_F(LargeFiles, RecordsSurviveChangesAndReopensInAndOutOfKeyOrder) {
  {
    KeyedFile f(files, Durability::synced);
    ASSERT_EQ(st(f.open_io("L.DAT", 6)), "00");
    ASSERT_EQ(walk(f), values(model));
    // Changes that leave the log out of key order.
    for (int i = 0; i < 3000; ++i) {
      const int k = (i * 7919) % 12000;
      std::string r = record_of(key_of(k), 10 + (i * 31) % 420, 'a' + i % 26);
      if (model.count(key_of(k)) == 0) {
        ASSERT_EQ(st(f.write(r)), "00");
        model[key_of(k)] = r;
      } else if (i % 3 == 0) {
        ASSERT_EQ(st(f.remove(key_of(k))), "00");
        model.erase(key_of(k));
      } else {
        ASSERT_EQ(st(f.replace(r)), "00");
        model[key_of(k)] = r;
      }
    }
    ASSERT_EQ(walk(f), values(model));
    ASSERT_EQ(st(f.close()), "00");
  }
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    KeyedFile f(files, Durability::scratch);
    ASSERT_EQ(st(f.open_io("L.DAT", 6)), "00");
    EXPECT_EQ(f.record_count(), model.size());
    ASSERT_EQ(walk(f), values(model));
    std::string r;
    ASSERT_EQ(st(f.read(key_of(11999), r)), model.count(key_of(11999)) ? "00" : "23");
    // New records go in beside the old ones.
    std::string added = record_of(key_of(20000 + round), 429, 'z');
    ASSERT_EQ(st(f.write(added)), "00");
    model[key_of(20000 + round)] = added;
    ASSERT_EQ(st(f.remove(model.begin()->first)), "00");
    model.erase(model.begin());
    ASSERT_EQ(walk(f), values(model));
    ASSERT_EQ(st(f.close()), "00");
  }
  Contents c = contents_of(files, "L.DAT", 6);
  ASSERT_EQ(c.status, "00");
  EXPECT_EQ(c.records, values(model));
}

TEST_F(LargeFiles, DamageInTheMiddleIsRefusedAndATornTailIsCut) {
  std::string bytes = TempDir::read_file("L.DAT");
  // A torn last write: part of an entry, then zeros.
  std::string torn = bytes + bytes.substr(16, 30) + std::string(5000, '\0');
  TempDir::write_file("L.DAT", torn);
  {
    KeyedFile f(files, Durability::scratch);
    ASSERT_EQ(st(f.open_io("L.DAT", 6)), "00");
    ASSERT_EQ(walk(f), values(model));
    ASSERT_EQ(st(f.close()), "00");
  }
  EXPECT_EQ(TempDir::read_file("L.DAT"), bytes);
  // One byte changed in the middle of the log.
  std::string damaged = bytes;
  damaged[damaged.size() / 2] ^= 0x20;
  TempDir::write_file("L.DAT", damaged);
  KeyedFile f(files, Durability::scratch);
  EXPECT_EQ(st(f.open_io("L.DAT", 6)), "93");
  EXPECT_EQ(TempDir::read_file("L.DAT"), damaged);
}

// A file whose pages the system has dropped from memory is read from the
// disk, and opens all the same.
TEST(LargeFileNotInMemory, IsRead) {
  TempDir dir;
  PosixFileLayer files;
  Model model;
  {
    KeyedFile f(files, Durability::synced);
    ASSERT_EQ(st(f.open_output("L.DAT", 6)), "00");
    f.close();
    KeyedFile g(files, Durability::scratch);
    ASSERT_EQ(st(g.open_io("L.DAT", 6)), "00");
    for (int i = 0; i < 8000; ++i) {
      std::string r = record_of(key_of((i * 7) % 8000), 200);
      ASSERT_EQ(st(g.write(r)), "00");
      model[r.substr(0, 6)] = r;
    }
    ASSERT_EQ(st(g.close()), "00");
  }
  int fd = ::open("L.DAT", O_RDONLY);
  ASSERT_GE(fd, 0);
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
  Contents c = contents_of(files, "L.DAT", 6);
  ASSERT_EQ(c.status, "00");
  EXPECT_EQ(c.records, values(model));
}

}  // namespace
}  // namespace gm::test
