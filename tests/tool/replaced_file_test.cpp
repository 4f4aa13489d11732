// A memlet file whose name is given to a new copy between every open and
// lock (something renaming files onto it, again and again): nobody holds
// it, so the tool says it kept being replaced, not that it is in use.
#include <gtest/gtest.h>
#include <stdio.h>

#include <random>

#include "support/fakes.h"
#include "support/fault_file_layer.h"
#include "support/tool_files.h"

namespace gm::tool::testing {
namespace {

class ReplacedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 rng(5);
    write_file(files, "M.DAT", {make_control_record("000002"), random_memlet(rng, 1), random_memlet(rng, 2)});
    bytes = test::TempDir::read_file("M.DAT");
  }
  // Before each of the next `times` locks, a fresh copy is renamed onto the
  // name, so the lock is always on a file the name has left.
  void replace_before_locks(test::FaultFileLayer& faults, int times) {
    for (int n = 1; n <= times; ++n) {
      faults.before(test::FileCall::lock, n, [this] {
        test::TempDir::write_file("M.NEW", bytes);
        ASSERT_EQ(::rename("M.NEW", "M.DAT"), 0);
      });
    }
  }

  test::TempDir dir;
  PosixFileLayer files;
  std::string bytes;
};

TEST_F(ReplacedFile, EveryReadingCommandSaysTheFileKeptBeingReplaced) {
  for (const char* command : {"verify", "dump", "ics", "agenda", "century"}) {
    SCOPED_TRACE(command);
    // More replacements than any open retries: every lock is on a left file.
    test::FaultFileLayer faults;
    replace_before_locks(faults, 100);
    const Result r = run(faults, {command, "M.DAT"});
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("gomemlet-tool: M.DAT: kept being replaced by another file while it was opened"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("in use"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("000001"), std::string::npos) << "nothing of the file is shown";
  }
}

TEST_F(ReplacedFile, AFewReplacementsAreWaitedOut) {
  test::FaultFileLayer faults;
  replace_before_locks(faults, 3);
  const Result r = run(faults, {"dump", "M.DAT"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\n000002\t"), std::string::npos) << r.out;
}

TEST_F(ReplacedFile, AFileReallyHeldIsStillInUse) {
  KeyedFile held(files, Durability::synced);
  ASSERT_TRUE(held.open_io("M.DAT", memlet_key_length).ok());
  test::FaultFileLayer faults;
  const Result r = run(faults, {"dump", "M.DAT"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("is in use by GO-MEMLET"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace gm::tool::testing
