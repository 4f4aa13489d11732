// The real program on a full disk: every file it writes may not grow past a
// limit (RLIMIT_FSIZE, with SIGXFSZ ignored so that writes fail with EFBIG).
// Adds that find no room are refused with their message and store neither
// the memlet nor the counter, a change keeps the old version, the control
// record survives, and afterwards the file opens with everything that was
// acknowledged.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fakes.h"
#include "support/proof_memlet_file.h"
#include "support/proof_program.h"

namespace gm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 20000ms;

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int n = 1; n <= 20; ++n) memlets.push_back(sample_memlet(n, 11));
    write_memlet_file("M.DAT", memlets, "000020");
    size = TempDir::read_file("M.DAT").size();
  }

  // Sends keys and waits until one of the texts appears; returns which
  // (-1 on timeout).
  int send_and_wait(ProofProgram& p, const std::string& keys,
                    const std::vector<std::string>& texts) {
    p.mark();
    p.pty().send(keys);
    int found = -1;
    p.pty().wait_until(
        [&] {
          for (std::size_t i = 0; i < texts.size(); ++i)
            if (p.seen_since_mark(texts[i])) found = static_cast<int>(i);
          return found >= 0;
        },
        kWait);
    return found;
  }

  TempDir dir;
  std::vector<MemletValues> memlets;
  std::size_t size = 0;
};

TEST_F(FullDisk, AddsAreRefusedChangesKeepTheOldVersionAndNothingAcknowledgedIsLost) {
  MemletValues first{"000021", "", "", "122590", "FULL DISK ONE"};
  MemletValues second{"000022", "", "", "122590", "FULL DISK TWO"};
  // Room for the first new memlet's log entry and not a byte more: the
  // control record that counts it cannot go with it, so neither is stored.
  const std::size_t entry = 8 + memlet_bytes(first).size();
  {
    auto p = ProofProgram::with_file_size_limit(GOMEMLET_BINARY, dir.path(), size + entry);
    ASSERT_TRUE(p->open_main_screen(typed("M.DAT"), kWait)) << p->pty().screen().dump();

    ASSERT_EQ(send_and_wait(*p, ActionKeys::add(first),
                            {"MEMLET RECORD ALREADY EXISTS", "ADDED", "CONTROL RECORD"}),
              0)
        << p->pty().screen().dump();
    ASSERT_TRUE(p->pty().wait_until([&] { return p->main_screen_shown(); }, kWait));

    // No room for the next one: refused, and its number is given back.
    ASSERT_EQ(send_and_wait(*p, ActionKeys::add(second), {"MEMLET RECORD ALREADY EXISTS", "ADDED"}),
              0)
        << p->pty().screen().dump();
    ASSERT_TRUE(p->pty().wait_until([&] { return p->main_screen_shown(); }, kWait));

    // A change that needs room: the old version stays.
    MemletValues changed = memlets[4];
    changed.description = "CHANGED ON A FULL DISK";
    const int outcome = send_and_wait(*p, ActionKeys::change(changed),
                                      {std::string(ack::changed), "HIT ENTER"});
    ASSERT_EQ(outcome, 1) << p->pty().screen().dump();
    p->pty().send("x");
    ASSERT_TRUE(p->pty().wait_until([&] { return p->main_screen_shown(); }, kWait))
        << p->pty().screen().dump();

    // A delete needs room for its log entry too.
    const int deleted = send_and_wait(*p, ActionKeys::delete_memlet(memlets[7].number),
                                      {std::string(ack::deleted), "HIT ENTER", "ACTION:"});
    ASSERT_GE(deleted, 0) << p->pty().screen().dump();
    for (int i = 0; i < 10 && !p->main_screen_shown(); ++i) {
      p->pty().pump(150ms);
      if (!p->main_screen_shown()) p->pty().send("x");
    }
    // The main screen comes back after a delete either way: the ack tells.
    if (p->seen_since_mark(ack::deleted)) memlets.erase(memlets.begin() + 7);

    // A listing cannot write its work file: it says so and comes back.
    p->mark();
    p->pty().send(ActionKeys::list_one_day("122590"));
    for (int i = 0; i < 30 && !(p->main_screen_shown() && p->seen_since_mark("THINGS TO DO")); ++i) {
      p->pty().pump(150ms);
      if (!p->main_screen_shown()) p->pty().send("\r");
    }
    ASSERT_TRUE(p->main_screen_shown()) << p->pty().screen().dump();
    ASSERT_TRUE(p->end(kWait));
  }
  {
    const MemletFileCheck c = check_memlet_file("M.DAT");
    ASSERT_EQ(c.problems(), "");
    EXPECT_EQ(c.last_number(), 20);  // the old control record, whole
    for (const auto& m : memlets) EXPECT_EQ(c.memlets.at(m.number), memlet_bytes(m));
    EXPECT_EQ(c.memlets.count("000021"), 0u);
    EXPECT_EQ(c.memlets.count("000022"), 0u);
    EXPECT_EQ(c.memlets.size(), memlets.size());
  }
  // With room again, the file takes new memlets under the next free number,
  // the one the refused adds gave back.
  ProofProgram p(GOMEMLET_BINARY, dir.path());
  ASSERT_TRUE(p.open_main_screen(typed("M.DAT"), kWait));
  ASSERT_EQ(send_and_wait(p, ActionKeys::add(second), {std::string(ack::added)}), 0)
      << p.pty().screen().dump();
  ASSERT_TRUE(p.pty().wait_until([&] { return p.main_screen_shown(); }, kWait));
  ASSERT_TRUE(p.end(kWait));
  const MemletFileCheck c = check_memlet_file("M.DAT");
  ASSERT_EQ(c.problems(), "");
  MemletValues stored = second;
  stored.number = "000021";
  EXPECT_EQ(c.memlets.at("000021"), memlet_bytes(stored));
  EXPECT_EQ(c.last_number(), 21);
}

// At every size limit from no room at all to room for the whole add, the
// add is either stored with its counter (and acknowledged) or refused with
// neither stored, never half of it; the number a refused add gives back is
// the one the next add with room takes.
TEST_F(FullDisk, AnAddIsStoredWithItsCounterOrNotAtAllAtEveryLimit) {
  MemletValues added{"000021", "", "", "122590", "AT THE LIMIT"};
  const std::string original = TempDir::read_file("M.DAT");
  // The memlet, the new control record and the group that holds them.
  const std::size_t group = 16 + (8 + memlet_bytes(added).size()) + (8 + 30);
  int stored = 0, refused = 0;
  for (std::size_t extra = 0; extra <= group + 8; ++extra) {
    TempDir::write_file("M.DAT", original);
    {
      auto p = ProofProgram::with_file_size_limit(GOMEMLET_BINARY, dir.path(), size + extra);
      ASSERT_TRUE(p->open_main_screen(typed("M.DAT"), kWait)) << p->pty().screen().dump();
      const int outcome = send_and_wait(*p, ActionKeys::add(added),
                                        {std::string(ack::added), "MEMLET RECORD ALREADY EXISTS",
                                         "CONTROL RECORD", "HIT ENTER"});
      ASSERT_TRUE(outcome == 0 || outcome == 1) << "limit +" << extra << "\n" << p->pty().screen().dump();
      ASSERT_TRUE(p->pty().wait_until([&] { return p->main_screen_shown(); }, kWait));
      ASSERT_TRUE(p->end(kWait));
      const MemletFileCheck c = check_memlet_file("M.DAT");
      ASSERT_EQ(c.problems(), "") << "limit +" << extra;
      if (outcome == 0) {
        ++stored;
        EXPECT_EQ(c.last_number(), 21) << "limit +" << extra;
        EXPECT_EQ(c.memlets.at("000021"), memlet_bytes(added)) << "limit +" << extra;
      } else {
        ++refused;
        EXPECT_EQ(c.last_number(), 20) << "limit +" << extra;
        EXPECT_EQ(c.memlets.count("000021"), 0u) << "limit +" << extra;
      }
      EXPECT_EQ(c.memlets.size(), memlets.size() + (outcome == 0 ? 1 : 0)) << "limit +" << extra;
    }
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(stored, 0);
  EXPECT_GT(refused, 0);
  std::printf("%d limits refused the add, %d stored it\n", refused, stored);
}

TEST_F(FullDisk, ANewMemletFileThatCannotBeCreatedIsReportedAndLeavesNothing) {
  auto p = ProofProgram::with_file_size_limit(GOMEMLET_BINARY, dir.path(), 10);
  ASSERT_TRUE(p->pty().wait_for_text(21, "REMINDER FILENAME?: ", kWait));
  p->pty().send(typed("NEW.DAT"));
  ASSERT_TRUE(p->pty().wait_for_text(1, "ERROR READING CONTROL RECORD", kWait))
      << p->pty().screen().dump();
  p->pty().send("x");
  const auto st = p->pty().wait_for_exit(kWait);
  ASSERT_TRUE(st && st->exited);
  EXPECT_EQ(st->code, 0);
  // No half-made memlet file stays behind to be refused at every start.
  const MemletFileCheck c = check_memlet_file("NEW.DAT");
  EXPECT_TRUE(c.open_status == "91" || c.problems().empty()) << c.open_status;
  // Nor a temporary of its making.
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_NE(e.path().filename().string().rfind("NEW.DAT.", 0), 0u) << e.path();
}

}  // namespace
}  // namespace gm::test
