// The real program on a memlet file reached through a symbolic link or a
// hard link, in ordinary use: a purge of half of 430 memlets (which compacts
// the file when it may), an add, and a second copy started on the other
// name. The link stays a link, the real file holds everything, and the
// second copy is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/fakes.h"
#include "support/proof_memlet_file.h"
#include "support/proof_program.h"

namespace gm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 20000ms;

// 430 memlets of about 190 bytes; the odd ones fall to a purge up to
// 01/01/88, the even ones stay.
std::vector<MemletValues> memlets() {
  std::vector<MemletValues> v;
  for (int i = 1; i <= 430; ++i) {
    MemletValues m;
    char number[8];
    std::snprintf(number, sizeof number, "%06d", i);
    m.number = number;
    m.time = "10:30";
    m.date = i % 2 ? "031587" : "031590";
    m.description = "#" + m.number + std::string(150, i % 2 ? 'o' : 'e');
    v.push_back(m);
  }
  return v;
}

const MemletValues kAdded{"000431", "09:15", "", "061590", "the one added after the purge"};

// Purges up to 01/01/88 and adds kAdded in a copy running on `name`, then,
// while it still runs, starts a second copy on `other_name`, which must be
// refused. Ends both.
void purge_add_and_start_a_second_copy(const std::string& dir, const std::string& name,
                                       const std::string& other_name) {
  ProofProgram p(GOMEMLET_BINARY, dir);
  ASSERT_TRUE(p.open_main_screen(typed(name), kWait)) << p.pty().screen().dump();
  p.mark();
  p.pty().send(ActionKeys::purge("010188"));
  ASSERT_TRUE(p.pty().wait_until([&] { return p.seen_since_mark("THINGS TO DO"); }, kWait))
      << p.pty().screen().dump();
  ASSERT_TRUE(p.pty().wait_until([&] { return p.main_screen_shown(); }, kWait))
      << p.pty().screen().dump();
  p.mark();
  p.pty().send(ActionKeys::add(kAdded));
  ASSERT_TRUE(p.pty().wait_until([&] { return p.seen_since_mark(ack::added); }, kWait))
      << p.pty().screen().dump();
  ASSERT_TRUE(p.pty().wait_until([&] { return p.main_screen_shown(); }, kWait));

  ProofProgram second(GOMEMLET_BINARY, dir);
  ASSERT_TRUE(second.pty().wait_for_text(21, "REMINDER FILENAME?: ", kWait));
  second.pty().send(typed(other_name));
  EXPECT_TRUE(second.pty().wait_for_text(1, "ERROR READING CONTROL RECORD", kWait))
      << second.pty().screen().dump();
  EXPECT_FALSE(second.main_screen_shown());
  second.pty().send("x");
  EXPECT_TRUE(second.pty().wait_for_exit(kWait));

  EXPECT_TRUE(p.end(kWait));
}

// The file holds the even memlets, the added one and a control record at
// 000431, and nothing else.
void expect_everything_in(const std::string& path) {
  const MemletFileCheck c = check_memlet_file(path);
  ASSERT_EQ(c.open_status, "00") << path;
  EXPECT_EQ(c.problems(), "") << path;
  EXPECT_EQ(c.last_number(), 431);
  std::map<std::string, std::string> expected;
  for (const MemletValues& m : memlets())
    if (m.date == "031590") expected[m.number] = memlet_bytes(m);
  expected[kAdded.number] = memlet_bytes(kAdded);
  EXPECT_EQ(c.memlets.size(), expected.size());
  EXPECT_TRUE(c.memlets == expected) << path;
}

TEST(MemletFileBehindALink, ASymbolicLinkStaysALinkToTheFileThatHoldsEverything) {
  TempDir dir;
  ::mkdir("real", 0755);
  write_memlet_file("real/M.DAT", memlets(), "000430");
  ASSERT_EQ(::symlink("real/M.DAT", "M.DAT"), 0);
  const auto before = TempDir::inode_of("real/M.DAT");
  purge_add_and_start_a_second_copy(dir.path(), "M.DAT", "real/M.DAT");
  if (HasFatalFailure()) return;
  EXPECT_TRUE(TempDir::is_link("M.DAT"));
  // The purge compacted the real file: the name has a new file.
  EXPECT_NE(TempDir::inode_of("real/M.DAT"), before);
  expect_everything_in("real/M.DAT");
  EXPECT_FALSE(TempDir::exists("M.DAT.kftmp"));
  EXPECT_FALSE(TempDir::exists("real/M.DAT.kftmp"));
}

TEST(MemletFileBehindALink, ALinkToNothingGetsItsFileCreatedWhereItPoints) {
  TempDir dir;
  ::mkdir("real", 0755);
  ASSERT_EQ(::symlink("real/M.DAT", "M.DAT"), 0);
  ProofProgram p(GOMEMLET_BINARY, dir.path());
  ASSERT_TRUE(p.open_main_screen(typed("M.DAT"), kWait)) << p.pty().screen().dump();
  p.mark();
  MemletValues first = kAdded;
  first.number = "000001";
  p.pty().send(ActionKeys::add(first));
  ASSERT_TRUE(p.pty().wait_until([&] { return p.seen_since_mark(ack::added); }, kWait))
      << p.pty().screen().dump();
  ASSERT_TRUE(p.pty().wait_until([&] { return p.main_screen_shown(); }, kWait));
  EXPECT_TRUE(p.end(kWait));
  EXPECT_TRUE(TempDir::is_link("M.DAT"));
  const MemletFileCheck c = check_memlet_file("real/M.DAT");
  ASSERT_EQ(c.open_status, "00");
  EXPECT_EQ(c.problems(), "");
  ASSERT_EQ(c.memlets.size(), 1u);
  EXPECT_EQ(c.memlets.begin()->second, memlet_bytes(first));
}

TEST(MemletFileBehindALink, AHardLinkedFileKeepsBothNamesOnOneFile) {
  TempDir dir;
  write_memlet_file("M.DAT", memlets(), "000430");
  ASSERT_EQ(::link("M.DAT", "H.DAT"), 0);
  const auto before = TempDir::inode_of("M.DAT");
  purge_add_and_start_a_second_copy(dir.path(), "M.DAT", "H.DAT");
  if (HasFatalFailure()) return;
  EXPECT_EQ(TempDir::inode_of("M.DAT"), before);
  EXPECT_EQ(TempDir::inode_of("H.DAT"), before);
  expect_everything_in("H.DAT");
}

}  // namespace
}  // namespace gm::test
