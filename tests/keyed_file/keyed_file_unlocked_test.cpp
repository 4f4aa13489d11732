// Opening for input without a lock: a reader beside the holder sees what
// the holder has stored, checks every entry, leaves a torn tail out, and
// never changes the file or keeps the holder out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyed_file/keyed_file.h"
#include "keyed_file_helpers.h"
#include "support/fakes.h"

namespace gm::test {
namespace {

// The status handed back is that of the open alone. The loop ends at the first read that is not
// ok, whatever the cause, so callers check both the status and the records.
std::vector<std::string> unlocked_records(FileLayer& files, const std::string& path, std::string& status) {
  KeyedFile f(files, Durability::scratch);
  status = st(f.open_unlocked_input(path, 6));
  std::vector<std::string> out;
  std::string r;
  while (f.read_next(r).ok()) out.push_back(r);
  return out;
}

class UnlockedInput : public ::testing::Test {
 protected:
  // The holder stays open when this returns, so each test starts with the file locked. Tests that
  // change the bytes directly or need the lock free close it first.
  void SetUp() override {
    ASSERT_EQ(st(holder.open_output("M.DAT", 6)), "00");
    ASSERT_EQ(st(holder.write(record_of("000001", 40))), "00");
    ASSERT_EQ(st(holder.write(record_of("000002", 50))), "00");
  }
  TempDir dir;
  PosixFileLayer files;
  // Built from files, so it must be declared after it; it is then also destroyed before it.
  KeyedFile holder{files, Durability::synced};
};

TEST_F(UnlockedInput, ReadsBesideTheHolderAndSeesEachAcknowledgedChange) {
  KeyedFile locked(files, Durability::scratch);
  // An ordinary open for input is refused here, which proves that the lock is in force while the
  // unlocked reads below succeed.
  EXPECT_EQ(st(locked.open_input("M.DAT", 6)), "92");
  std::string status;
  EXPECT_EQ(unlocked_records(files, "M.DAT", status),
            (std::vector<std::string>{record_of("000001", 40), record_of("000002", 50)}));
  EXPECT_EQ(status, "00");
  // The new record is longer than the old one, 60 bytes for 40. The helper opens the file afresh
  // on every call, so the second listing starts from these three changes.
  ASSERT_EQ(st(holder.replace(record_of("000001", 60, 'y'))), "00");
  ASSERT_EQ(st(holder.remove("000002")), "00");
  ASSERT_EQ(st(holder.write(record_of("000003", 30))), "00");
  EXPECT_EQ(unlocked_records(files, "M.DAT", status),
            (std::vector<std::string>{record_of("000001", 60, 'y'), record_of("000003", 30)}));
  EXPECT_EQ(status, "00");
}

TEST_F(UnlockedInput, NeverKeepsAnOpenerOutAndNeverChanges) {
  holder.close();
  KeyedFile reader(files, Durability::scratch);
  ASSERT_EQ(st(reader.open_unlocked_input("M.DAT", 6)), "00");
  EXPECT_EQ(st(reader.write(record_of("000009", 30))), "96");
  EXPECT_EQ(st(reader.remove("000001")), "96");
  // The reader is still open at this point; a lock held by it would make open_io fail.
  KeyedFile program(files, Durability::synced);
  EXPECT_EQ(st(program.open_io("M.DAT", 6)), "00");
  EXPECT_EQ(st(program.write(record_of("000004", 30))), "00");
}

TEST_F(UnlockedInput, LeavesATornTailOutWithoutCuttingIt) {
  holder.close();
  // Half of an entry's header and payload, as a write under way leaves it.
  const std::string torn = TempDir::read_file("M.DAT") + std::string("\x11\x22\x33\x44\x28\x00\x01\x00" "0000", 12);
  // The tail's length of 12 is given explicitly because the literal contains zero bytes, where a
  // plain conversion would stop. The literal is split before "0000" because the hex escape would
  // otherwise take in those digits.
  TempDir::write_file("M.DAT", torn);
  std::string status;
  EXPECT_EQ(unlocked_records(files, "M.DAT", status).size(), 2u);
  EXPECT_EQ(status, "00");
  EXPECT_EQ(TempDir::read_file("M.DAT"), torn);
}

TEST_F(UnlockedInput, RefusesDamageBeforeTheLastEntryAndLeavesTheFileAlone) {
  holder.close();
  std::string bytes = TempDir::read_file("M.DAT");
  // This is byte 10 of a 40-byte record, past the six-byte key. A whole entry follows it, so the
  // damage cannot pass for a torn tail, and the open is refused with 93.
  bytes[16 + 8 + 10] ^= 0x01;  // inside the first entry's payload
  TempDir::write_file("M.DAT", bytes);
  std::string status;
  EXPECT_TRUE(unlocked_records(files, "M.DAT", status).empty());
  EXPECT_EQ(status, "93");
  EXPECT_EQ(TempDir::read_file("M.DAT"), bytes);
  KeyedFile f(files, Durability::scratch);
  EXPECT_EQ(st(f.open_unlocked_input("NONE.DAT", 6)), "91");
}

TEST_F(UnlockedInput, KeepsReadingTheOldFileWhenTheHolderCompactsOntoTheName) {
  KeyedFile reader(files, Durability::scratch);
  ASSERT_EQ(st(reader.open_unlocked_input("M.DAT", 6)), "00");
  // Compaction puts a new file under the name, so a changed inode number is the sign that it has
  // happened.
  const unsigned long before = TempDir::inode_of("M.DAT");
  holder.close();
  holder.set_compaction_floor(0);
  ASSERT_EQ(st(holder.open_io("M.DAT", 6)), "00");
  // Each replacement leaves an outdated entry behind. The loop stops at the first change of inode,
  // and the bound of 20 keeps it from running on if none comes.
  for (int i = 0; i < 20 && TempDir::inode_of("M.DAT") == before; ++i)
    ASSERT_EQ(st(holder.replace(record_of("000002", 50 + i, 'z'))), "00");
  ASSERT_NE(TempDir::inode_of("M.DAT"), before) << "no compaction happened";
  std::string r;
  // The reader was opened before the replacements, so it must still give the first 50-byte record,
  // while a fresh open by name gives a later one.
  ASSERT_EQ(st(reader.read("000002", r)), "00");
  EXPECT_EQ(r, record_of("000002", 50));
  std::string status;
  const std::vector<std::string> now = unlocked_records(files, "M.DAT", status);
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[1].substr(0, 6), "000002");
  EXPECT_NE(now[1], record_of("000002", 50));
}

}  // namespace
}  // namespace gm::test
