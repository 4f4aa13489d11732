// A refused memlet file in the words of a memlet file: the keyed file's own
// reason, but "not a memlet file" for damage and "another copy of the
// program" for a lock, on the same refusals the keyed file gives.
#include "memlet_store/refusal_reason.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "keyed_file/keyed_file.h"
#include "support/fakes.h"

namespace gm::test {
namespace {

// A memlet file of two records.
void two_records(const std::string& path) {
  PosixFileLayer files;
  KeyedFile f(files, Durability::synced);
  ASSERT_TRUE(f.open_output(path, 6).ok());
  ASSERT_TRUE(f.write("000000" + std::string(94, 'a')).ok());
  ASSERT_TRUE(f.write("000001" + std::string(94, 'b')).ok());
  ASSERT_TRUE(f.close().ok());
}

TEST(MemletFileRefusal, ALockIsAnotherCopyOfTheProgram) {
  TempDir dir;
  two_records("F.DAT");
  PosixFileLayer files;
  KeyedFile holder(files, Durability::synced), second(files, Durability::synced);
  ASSERT_TRUE(holder.open_io("F.DAT", 6).ok());
  EXPECT_EQ(second.open_io("F.DAT", 6).text(), std::string("92"));
  EXPECT_EQ(memlet_file_refusal(second.last_error()),
            "locked by another copy of the program (process " + std::to_string(::getpid()) + ")");
}

TEST(MemletFileRefusal, DamageAndForeignFilesAreNoMemletFiles) {
  TempDir dir;
  two_records("D.DAT");
  std::string bytes = TempDir::read_file("D.DAT");
  bytes[16 + 8 + 10] ^= 0x01;  // inside the first record, with another behind it: no torn tail
  TempDir::write_file("D.DAT", bytes);
  TempDir::write_file("T.TXT", "some text of another program\n");
  PosixFileLayer files;
  KeyedFile f(files, Durability::synced);
  EXPECT_EQ(f.open_io("D.DAT", 6).text(), std::string("93"));
  EXPECT_EQ(memlet_file_refusal(f.last_error()).rfind("not a memlet file or damaged (at byte ", 0), 0u)
      << memlet_file_refusal(f.last_error());
  EXPECT_EQ(f.open_output("T.TXT", 6).text(), std::string("93"));
  EXPECT_EQ(memlet_file_refusal(f.last_error()), "not a memlet file or damaged");
}

TEST(MemletFileRefusal, OtherReasonsAreTheKeyedFilesOwn) {
  for (const FileError& e : {FileError{FileOperation::open, ENOENT}, FileError{FileOperation::sync, EIO},
                             FileError{FileOperation::replaced, 0}, FileError{FileOperation::lock, EACCES}}) {
    SCOPED_TRACE(std::string(operation_name(e.operation)));
    EXPECT_EQ(memlet_file_refusal(e), describe(e));
  }
}

}  // namespace
}  // namespace gm::test
