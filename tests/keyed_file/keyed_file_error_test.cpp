// Why a failed open or change failed: the call and its errno behind every
// "9x" (and "24"), the holder of a lock, where a file is damaged.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "keyed_file/keyed_file.h"
#include "keyed_file_helpers.h"
#include "support/fakes.h"
#include "support/fault_file_layer.h"

namespace gm::test {
namespace {

// Keys run from 000000 and keep six digits only while records is at most 10. The file is closed at
// the end, so its lock does not get in the way of the test's own opens. A failed ASSERT leaves
// only this helper, and the calling test goes on.
void make_file(const std::string& name, int records) {
  PosixFileLayer files;
  KeyedFile f(files, Durability::synced);
  ASSERT_EQ(st(f.open_output(name, 6)), "00");
  for (int i = 0; i < records; ++i)
    ASSERT_EQ(st(f.write(record_of("00000" + std::to_string(i), 100))), "00");
  ASSERT_EQ(st(f.close()), "00");
}

TEST(LastError, NamesTheLockHolderOfALockedFile) {
  TempDir dir;
  make_file("F.DAT", 2);
  PosixFileLayer files;
  KeyedFile holder(files, Durability::synced);
  ASSERT_EQ(st(holder.open_io("F.DAT", 6)), "00");
  KeyedFile second(files, Durability::synced);
  // The holder has the file open for changes, so even an open for reading is refused. The same
  // object tries again after each refusal.
  for (bool input : {false, true}) {
    EXPECT_EQ(st(input ? second.open_input("F.DAT", 6) : second.open_io("F.DAT", 6)), "92");
    const FileError& e = second.last_error();
    EXPECT_EQ(operation_name(e.operation), "lock");
    EXPECT_EQ(e.error, EWOULDBLOCK);
    // Both openers live in this process, so the holder named is the test's own process id.
    EXPECT_EQ(e.lock_holder, static_cast<long>(::getpid()));
    EXPECT_EQ(describe(e), "locked by another opener (process " + std::to_string(::getpid()) + ")");
  }
  // open_output would empty the file, so it too must be stopped by the lock.
  EXPECT_EQ(st(second.open_output("F.DAT", 6)), "92");
  EXPECT_EQ(second.last_error().lock_holder, static_cast<long>(::getpid()));
}

TEST(LastError, TellsWhatIsWrongWithTheNameOrTheContents) {
  TempDir dir;
  make_file("F.DAT", 3);
  // The second record's payload changed in place: its check fails there.
  std::string bytes = TempDir::read_file("F.DAT");
  // A 16-byte file header, then the first entry with its 8-byte header and 100-byte record: the
  // second entry starts at 124, the byte named in the expected words.
  const std::size_t second_entry = 16 + 8 + 100;
  // Flips a bit at byte 182, in the middle of the second record, while the offset reported stays
  // 124.
  bytes[second_entry + 8 + 50] ^= 1;
  // The damage goes into a copy, because F.DAT must still open at the end of the test.
  TempDir::write_file("D.DAT", bytes);
  ::mkdir("DIR", 0755);
  ::mkfifo("FIFO", 0600);
  PosixFileLayer files;
  // One object serves all the cases, so each row also shows that the error of the row before was
  // replaced.
  KeyedFile f(files, Durability::synced);
  struct Case {
    std::string name;
    bool input;
    std::string status, operation;
    // Zero where no system call failed and the keyed file itself refused. DIR shows both: opening
    // it for changes fails with EISDIR, while opening it for reading gets as far as the type
    // check.
    int error;
    std::uint64_t offset;
    std::string words;
  } cases[] = {
      {"MISSING.DAT", false, "91", "open", ENOENT, 0, "no such file or directory"},
      {"NODIR/F.DAT", true, "91", "open", ENOENT, 0, "no such file or directory"},
      {"D.DAT", false, "93", "check", 0, second_entry, "not a keyed file of this kind, or damaged (at byte 124)"},
      {"F.DAT/X", false, "94", "open", ENOTDIR, 0, "a part of the path is not a directory"},
      {"DIR", false, "94", "open", EISDIR, 0, "is a directory"},
      {"DIR", true, "94", "type", 0, 0, "not a regular file"},
      {"FIFO", false, "94", "type", 0, 0, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(st(c.input ? f.open_input(c.name, 6) : f.open_io(c.name, 6)), c.status);
    EXPECT_EQ(operation_name(f.last_error().operation), c.operation);
    EXPECT_EQ(f.last_error().error, c.error);
    EXPECT_EQ(f.last_error().offset, c.offset);
    EXPECT_EQ(describe(f.last_error()), c.words);
  }
  // A foreign file is not emptied by open_output either, and says so.
  TempDir::write_file("T.TXT", "some text of another program\n");
  EXPECT_EQ(st(f.open_output("T.TXT", 6)), "93");
  EXPECT_EQ(describe(f.last_error()), "not a keyed file of this kind, or damaged");
  // An open that succeeds clears it.
  EXPECT_EQ(st(f.open_io("F.DAT", 6)), "00");
  EXPECT_EQ(operation_name(f.last_error().operation), "");
  EXPECT_EQ(f.last_error().error, 0);
}

TEST(LastError, KeepsTheFailedCallOfAChangeUntilTheNextFailure) {
  TempDir dir;
  FaultFileLayer files;
  KeyedFile f(files, Durability::synced);
  ASSERT_EQ(st(f.open_output("F.DAT", 6)), "00");
  ASSERT_EQ(st(f.write(record_of("000001", 100))), "00");

  // Set only after a first write has gone through, since the step that writes zeros ahead may meet
  // a full disk without the write being refused.
  files.fail(FileCall::pwrite, 1, ENOSPC);
  EXPECT_EQ(st(f.write(record_of("000002", 400))), "24");
  EXPECT_EQ(operation_name(f.last_error().operation), "write");
  EXPECT_EQ(describe(f.last_error()), "no space left on device while writing the file");
  // Answers and successes leave it as it is.
  EXPECT_EQ(st(f.remove("000009")), "23");
  // Key 000001 is already there, so this is a plain answer about the key, as is the "23" for a
  // missing one; neither touches the stored error.
  EXPECT_EQ(st(f.write(record_of("000001", 100))), "22");
  EXPECT_EQ(st(f.write(record_of("000003", 100))), "00");
  EXPECT_EQ(f.last_error().error, ENOSPC);

  // A failed sync that cannot be undone breaks the file; each later change
  // names that sync.
  files.fail(FileCall::sync, 1, EIO, true);
  // The last argument of fail keeps every sync failing, so the sync needed to take the entry back
  // out fails as well. With a single failure the answer would be "95".
  EXPECT_EQ(st(f.replace(record_of("000001", 90))), "98");
  EXPECT_EQ(describe(f.last_error()), "input/output error while syncing the file");
  EXPECT_EQ(st(f.remove("000001")), "98");
  EXPECT_EQ(operation_name(f.last_error().operation), "sync");
  EXPECT_EQ(f.last_error().error, EIO);

  // The record is shorter than a key, yet the answer is "98": the broken state comes before any
  // complaint about the record.
  EXPECT_EQ(st(f.write("12")), "98");
  f.close();
  // After the close the answer changes from "98" to "96", and this refusal replaces the stored
  // sync error.
  EXPECT_EQ(st(f.write(record_of("000004", 100))), "96");
  EXPECT_EQ(describe(f.last_error()), "the file is not open for this");
}

TEST(LastError, NamesTheFailedCallOfAnOpen) {
  TempDir dir;
  make_file("F.DAT", 2);
  struct Case {
    FileCall call;
    int error;
    std::string status, words;
  } cases[] = {
      {FileCall::open, EMFILE, "95", "too many open files"},
      {FileCall::pread, EIO, "95", "input/output error while reading the file"},
      {FileCall::lock, ENOLCK, "95", "no locks available"},
  };
  for (const Case& c : cases) {
    // A new layer for each case keeps one case's fault from reaching the next. F.DAT was made
    // through the real layer, so the first call of the kind is one made by this open.
    FaultFileLayer files;
    files.fail(c.call, 1, c.error);
    KeyedFile f(files, Durability::synced);
    EXPECT_EQ(st(f.open_io("F.DAT", 6)), c.status);
    EXPECT_EQ(f.last_error().error, c.error);
    EXPECT_EQ(describe(f.last_error()), c.words);
  }
}

}  // namespace
}  // namespace gm::test
