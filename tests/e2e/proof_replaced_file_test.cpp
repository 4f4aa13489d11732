// The real program whose memlet file's name is given to a new file while it
// runs (`mv M.DAT M.BAK; cp M.BAK M.DAT`, a backup restored, a sync
// program): a second copy opens the new file and adds to it, and the first
// copy's next change, which would compact its log onto the name, writes
// nothing there and says that the file was replaced.
#include <gtest/gtest.h>

#include <filesystem>

#include "keyed_file/keyed_file.h"
#include "records/memlet_record.h"
#include "support/fakes.h"
#include "support/proof_memlet_file.h"
#include "support/proof_program.h"

namespace gm::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kWait = 20000ms;
constexpr std::string_view kReplaced = "FILE REPLACED BY ANOTHER PROGRAM - RESTART-HIT ENTER";

TEST(ReplacedMemletFile, TheFirstCopyWritesNothingUnderTheNameAndSaysSo) {
  TempDir dir;
  std::vector<MemletValues> memlets;
  for (int n = 1; n <= 20; ++n) memlets.push_back(sample_memlet(n, 23));
  write_memlet_file("M.DAT", memlets, "000020");
  {
    // Each memlet rewritten over and over: the log is long and mostly dead,
    // so that the next change of whoever holds it compacts it.
    PosixFileLayer files;
    KeyedFile f(files, Durability::scratch);
    f.set_compaction_floor(~std::uint64_t{0});
    ASSERT_TRUE(f.open_io("M.DAT", memlet_key_length).ok());
    for (std::size_t logged = 0; logged < 96 * 1024;)
      for (const auto& m : memlets) {
        ASSERT_TRUE(f.replace(memlet_bytes(m)).ok());
        logged += 8 + memlet_bytes(m).size();
      }
    ASSERT_TRUE(f.close().ok());
  }
  ASSERT_GT(fs::file_size("M.DAT"), 96u * 1024);

  ProofProgram first(GOMEMLET_BINARY, dir.path());
  ASSERT_TRUE(first.open_main_screen(typed("M.DAT"), kWait)) << first.pty().screen().dump();

  fs::rename("M.DAT", "M.BAK");
  fs::copy_file("M.BAK", "M.DAT");

  const MemletValues added{"000021", "07:30", "", "^^^^90", "ADDED BY THE SECOND COPY TO THE NEW FILE"};
  {
    ProofProgram second(GOMEMLET_BINARY, dir.path());
    ASSERT_TRUE(second.open_main_screen(typed("M.DAT"), kWait)) << second.pty().screen().dump();
    second.mark();
    second.pty().send(ActionKeys::add(added));
    ASSERT_TRUE(second.pty().wait_until(
        [&] { return second.seen_since_mark(ack::added) && second.main_screen_shown(); }, kWait))
        << second.pty().screen().dump();
    ASSERT_TRUE(second.end(kWait));
  }

  MemletValues changed = memlets[4];
  changed.description = "CHANGED BY THE FIRST COPY";
  first.mark();
  first.pty().send(ActionKeys::change(changed));
  ASSERT_TRUE(first.pty().wait_until(
      [&] { return first.seen_since_mark(kReplaced) || first.seen_since_mark(ack::changed); }, kWait))
      << first.pty().screen().dump();
  const bool refused = first.seen_since_mark(kReplaced);
  EXPECT_TRUE(refused) << first.pty().screen().dump();
  if (refused) {
    EXPECT_TRUE(first.pty().wait_for_text(24, std::string(kReplaced), kWait));
    first.pty().send("x");
    ASSERT_TRUE(first.pty().wait_until([&] { return first.main_screen_shown(); }, kWait));
    // Every later change is refused the same way.
    first.mark();
    first.pty().send(ActionKeys::delete_memlet(memlets[6].number));
    EXPECT_TRUE(first.pty().wait_until([&] { return first.seen_since_mark(kReplaced); }, kWait))
        << first.pty().screen().dump();
    first.pty().send("x");
  }
  ASSERT_TRUE(first.pty().wait_until([&] { return first.main_screen_shown(); }, kWait));
  ASSERT_TRUE(first.end(kWait));

  // The file under the name holds the second copy's memlet, and nothing of
  // the first copy's refused changes.
  const MemletFileCheck c = check_memlet_file("M.DAT");
  ASSERT_EQ(c.problems(), "");
  EXPECT_EQ(c.last_number(), 21);
  ASSERT_EQ(c.memlets.count("000021"), 1u);
  EXPECT_EQ(c.memlets.at("000021"), memlet_bytes(added));
  for (const auto& m : memlets) EXPECT_EQ(c.memlets.at(m.number), memlet_bytes(m)) << m.number;
  EXPECT_EQ(c.memlets.size(), memlets.size() + 1);
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find(".kftmp"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace gm::test
