// The real program killed with SIGKILL at random moments of adds, changes,
// deletes, listings, purges and start-ups, round after round on one memlet
// file. After every kill the file must hold every change whose success
// message had appeared, exactly as acknowledged, and no damaged record; and
// a fresh start must open it with a control record that is not behind any
// memlet. GOMEMLET_PROOF_ROUNDS sets the number of rounds (default 240),
// GOMEMLET_PROOF_SEED the random seed.
#include <gtest/gtest.h>

#include <cmath>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "support/fakes.h"
#include "support/proof_memlet_file.h"
#include "support/proof_program.h"

namespace gm::test {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kWait = 20000ms;
constexpr const char* kName = "CRASH.DAT";

long env_number(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtol(v, nullptr, 10) : fallback;
}

std::string six(long n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%06ld", n);
  return buf;
}

enum class Action { add, change, delete_memlet, list, purge, start_up, typing };
constexpr const char* kActionNames[] = {"add", "change", "delete", "list", "purge", "start-up",
                                        "typing"};

// A purge up to 01/01/88 removes every memlet of the years 86 and 87.
constexpr const char* kPurgeDate = "010188";
bool falls_to_purge(const std::string& record) {
  const std::string year = record.substr(19, 2);
  return year == "86" || year == "87";
}

class CrashRounds : public ::testing::Test {
 protected:
  // What the last round left in flight: the change that may or may not
  // have reached the file.
  struct InFlight {
    Action action = Action::start_up;
    std::string number;  // the memlet it works on
    std::string bytes;   // its new version (add, change)
    bool acknowledged = false;
  };

  // Checks the file after a kill against the model and the change in
  // flight, then takes the file as the new model.
  void check_after_kill(const InFlight& f, const std::string& where) {
    const MemletFileCheck c = check_memlet_file(kName);
    ASSERT_EQ(c.problems(), "") << where;
    std::map<std::string, std::string> expected = model_;
    for (const auto& [number, bytes] : c.memlets) {
      if (expected.count(number) != 0 && expected[number] == bytes) continue;
      const bool new_version = number == f.number && bytes == f.bytes &&
                               (f.action == Action::add || f.action == Action::change);
      ASSERT_TRUE(new_version) << where << ": memlet " << number << " is neither acknowledged "
                               << "nor the one in flight: [" << bytes << "]";
    }
    for (const auto& [number, bytes] : model_) {
      const auto it = c.memlets.find(number);
      if (it != c.memlets.end()) continue;
      const bool may_go = (f.action == Action::delete_memlet && number == f.number) ||
                          (f.action == Action::purge && falls_to_purge(bytes));
      ASSERT_TRUE(may_go) << where << ": memlet " << number << " was lost";
    }
    // A purge goes to the file as one commit: all its deletes, or none.
    if (f.action == Action::purge) {
      int gone = 0, kept = 0;
      for (const auto& [number, bytes] : model_)
        if (falls_to_purge(bytes)) (c.memlets.count(number) ? kept : gone) += 1;
      EXPECT_TRUE(gone == 0 || kept == 0) << where << ": half a purge, " << gone << " deleted and "
                                          << kept << " left";
    }
    if (f.acknowledged) {
      const auto it = c.memlets.find(f.number);
      if (f.action == Action::delete_memlet) {
        EXPECT_TRUE(it == c.memlets.end()) << where << ": acknowledged delete of " << f.number;
      } else {
        ASSERT_TRUE(it != c.memlets.end()) << where << ": acknowledged memlet " << f.number;
        EXPECT_EQ(it->second, f.bytes) << where;
      }
    }
    // An add stores its memlet and the control record in one commit: the
    // counter never lags behind a memlet, not even the one in flight.
    const long highest = c.highest_memlet();
    EXPECT_GE(c.last_number(), highest)
        << where << ": control record " << c.last_number() << ", memlet " << highest;
    EXPECT_GE(c.last_number(), last_) << where << ": the counter went back";
    model_ = c.memlets;
    last_ = std::max(last_, c.last_number());
  }

  // The program sits at the ACTION field after a fresh start: the file must
  // hold exactly the model, with a control record not behind any memlet.
  void check_at_main_screen(const std::string& where) {
    LockFreeFileLayer files;
    const MemletFileCheck c = check_memlet_file(files, kName);
    ASSERT_EQ(c.problems(), "") << where;
    EXPECT_EQ(c.memlets, model_) << where;
    EXPECT_GE(c.last_number(), c.highest_memlet()) << where << ": control record behind";
    EXPECT_GE(c.last_number(), last_) << where;
    last_ = std::max(last_, c.last_number());
  }

  std::string any_memlet() {
    auto it = model_.begin();
    std::advance(it, static_cast<long>(rng_() % model_.size()));
    return it->first;
  }

  // How long an action takes from its keys to its outcome, learnt as the
  // rounds go; kills are spread over that time.
  SteadyClock::duration& took(Action a) { return took_[static_cast<int>(a)]; }
  void learn(Action a, SteadyClock::duration d) {
    took(a) = std::max(took(a), d);
  }

  TempDir dir;
  std::mt19937 rng_{static_cast<unsigned>(env_number("GOMEMLET_PROOF_SEED", 20240611))};
  std::map<std::string, std::string> model_;
  long last_ = 0;
  SteadyClock::duration took_[7] = {5ms, 5ms, 5ms, 5ms, 5ms, 5ms, 5ms};
  int kills_by_action_[7] = {};
  int acknowledged_ = 0;
};

TEST_F(CrashRounds, EveryAcknowledgedChangeSurvivesSigkill) {
  const long rounds = env_number("GOMEMLET_PROOF_ROUNDS", 240);
  const std::string seed = std::to_string(env_number("GOMEMLET_PROOF_SEED", 20240611));
  {
    // The file is created by the program itself, then seeded by a few adds.
    ProofProgram p(GOMEMLET_BINARY, dir.path());
    ASSERT_TRUE(p.open_main_screen(std::string(kName) + "\r", kWait)) << p.pty().screen().dump();
    ASSERT_TRUE(p.end(kWait));
  }
  int next_sample = 1;
  for (long round = 0; round < rounds; ++round) {
    const std::string where = "round " + std::to_string(round) + " (seed " + seed + ")";
    ProofProgram p(GOMEMLET_BINARY, dir.path());
    ASSERT_TRUE(p.started());
    // A kill at any time may have left the control file empty: type the
    // whole name over whatever is offered.
    const std::string name_keys = std::string(kName) + "\r";

    InFlight f;
    const unsigned roll = rng_() % 100;
    f.action = roll < 28   ? Action::add
               : roll < 48 ? Action::change
               : roll < 62 ? Action::delete_memlet
               : roll < 74 ? Action::list
               : roll < 80 ? Action::purge
               : roll < 92 ? Action::start_up
                           : Action::typing;
    if (model_.empty() && (f.action == Action::change || f.action == Action::delete_memlet))
      f.action = Action::add;

    if (f.action == Action::start_up) {
      ASSERT_TRUE(p.pty().wait_for_text(21, "REMINDER FILENAME?: ", kWait)) << where;
      const auto t0 = SteadyClock::now();
      p.pty().send(name_keys);
      const auto kill_after = std::chrono::microseconds(
          rng_() % (std::chrono::duration_cast<std::chrono::microseconds>(took(f.action)).count() + 1));
      const bool reached = p.wait_briefly([&] { return p.main_screen_shown(); }, kill_after);
      if (reached) learn(f.action, SteadyClock::now() - t0);
    } else {
      ASSERT_TRUE(p.open_main_screen(name_keys, kWait)) << where << "\n" << p.pty().screen().dump();
      check_at_main_screen(where + ", fresh start");
      if (HasFatalFailure()) return;

      std::string keys, outcome;
      MemletValues memlet_values;
      switch (f.action) {
        case Action::add:
        case Action::typing:
          memlet_values = sample_memlet(next_sample++, static_cast<unsigned>(round));
          memlet_values.number = six(last_ + 1);
          memlet_values.description[1] = static_cast<char>('a' + round % 26);
          keys = ActionKeys::add(memlet_values);
          outcome = ack::added;
          break;
        case Action::change:
          memlet_values = sample_memlet(next_sample++, static_cast<unsigned>(round));
          memlet_values.number = any_memlet();
          keys = ActionKeys::change(memlet_values);
          outcome = ack::changed;
          break;
        case Action::delete_memlet:
          memlet_values.number = any_memlet();
          keys = ActionKeys::delete_memlet(memlet_values.number);
          outcome = ack::deleted;
          break;
        case Action::list:
          keys = ActionKeys::list_one_day(round % 2 ? "010188" : "061590");
          outcome = "Press any key";
          break;
        case Action::purge:
          keys = ActionKeys::purge(kPurgeDate);
          outcome = "THINGS TO DO";
          break;
        case Action::start_up: break;
      }
      if (f.action != Action::list && f.action != Action::purge && f.action != Action::typing) {
        f.number = memlet_values.number;
        if (f.action != Action::delete_memlet) f.bytes = memlet_bytes(memlet_values);
      }
      if (f.action == Action::typing) {
        // Killed part-way through typing: nothing may be stored.
        keys.resize(1 + rng_() % (keys.size() - 1));
      }
      p.mark();
      const auto t0 = SteadyClock::now();
      p.pty().send(keys);
      const auto budget = std::chrono::duration_cast<std::chrono::microseconds>(took(f.action));
      const auto kill_after = std::chrono::microseconds(rng_() % (budget.count() * 6 / 5 + 1));
      const bool done = p.wait_briefly([&] { return p.seen_since_mark(outcome); }, kill_after);
      if (done) learn(f.action, SteadyClock::now() - t0);
    }
    p.pty().kill(SIGKILL);
    const auto status = p.pty().wait_for_exit(kWait);
    ASSERT_TRUE(status) << where << ": the program did not die";
    if (status->exited) {
      ADD_FAILURE() << where << ": ended by itself with " << status->code;
    }
    if (!f.number.empty() && f.action != Action::typing) {
      f.acknowledged = p.seen_since_mark(f.action == Action::add      ? ack::added
                                         : f.action == Action::change ? ack::changed
                                                                      : ack::deleted);
    }
    acknowledged_ += f.acknowledged ? 1 : 0;
    ++kills_by_action_[static_cast<int>(f.action)];
    check_after_kill(f, where + ", " + kActionNames[static_cast<int>(f.action)] + " killed");
    if (HasFailure()) return;
  }
  // A last fresh start: the file opens and its counter is sound.
  ProofProgram p(GOMEMLET_BINARY, dir.path());
  ASSERT_TRUE(p.open_main_screen(std::string(kName) + "\r", kWait)) << p.pty().screen().dump();
  check_at_main_screen("the last start");
  // Listings killed half-way leave a work file that the next one starts
  // afresh: a listing of a day still gives its heading, and no error.
  p.mark();
  p.pty().send(ActionKeys::list_one_day("010188"));
  ASSERT_TRUE(p.pty().wait_until([&] { return p.seen_since_mark("Press any key"); }, kWait))
      << p.pty().screen().dump();
  for (int i = 0; i < 40 && !p.main_screen_shown(); ++i) {
    p.pty().pump(50ms);
    if (!p.main_screen_shown()) p.pty().send("\r");
  }
  EXPECT_TRUE(p.seen_since_mark("THINGS TO DO FOR FRIDAY, JANUARY 1,1988"));
  EXPECT_FALSE(p.seen_since_mark("WORK FILE"));
  EXPECT_TRUE(p.end(kWait));

  std::string spread;
  for (int a = 0; a < 7; ++a)
    spread += std::string(kActionNames[a]) + " " + std::to_string(kills_by_action_[a]) + "  ";
  RecordProperty("kills", spread);
  std::printf("kills: %s; acknowledged changes: %d; memlets at the end: %zu\n", spread.c_str(),
              acknowledged_, model_.size());
  for (int a = 0; a < 7; ++a) EXPECT_GT(kills_by_action_[a], 0) << kActionNames[a];
  EXPECT_GT(acknowledged_, 0);
}

// A purge of 3,000 memlets, half of which fall to it, killed at a random
// moment from its keys to the main screen's return, round after round: the
// file holds every memlet the purge names, or none of them gone, and is
// sound either way (a kill during the compaction that follows the purge
// included).
TEST(PurgeKills, AKilledPurgeDeletesEveryMemletItNamesOrNone) {
  TempDir dir;
  const long rounds = std::max(30L, env_number("GOMEMLET_PROOF_ROUNDS", 240) / 4);
  std::mt19937 rng(static_cast<unsigned>(env_number("GOMEMLET_PROOF_SEED", 20240611)));
  std::vector<MemletValues> memlets;
  std::map<std::string, std::string> all, kept;
  for (int n = 1; n <= 3000; ++n) {
    MemletValues m = sample_memlet(n, 17);
    m.date = n % 2 == 1 ? "010186" : "0101^^";
    memlets.push_back(m);
    all[m.number] = memlet_bytes(m);
    if (n % 2 == 0) kept[m.number] = memlet_bytes(m);
  }
  // How long a purge takes, from its keys to the main screen: the kills are
  // spread over that time and a little beyond.
  SteadyClock::duration took{};
  for (int i = 0; i < 3; ++i) {
    write_memlet_file(kName, memlets, "003000");
    ProofProgram p(GOMEMLET_BINARY, dir.path());
    ASSERT_TRUE(p.open_main_screen(std::string(kName) + "\r", kWait));
    p.mark();
    const auto t0 = SteadyClock::now();
    p.pty().send(ActionKeys::purge(kPurgeDate));
    ASSERT_TRUE(p.pty().wait_until(
        [&] { return p.seen_since_mark("THINGS TO DO") && p.main_screen_shown(); }, kWait));
    took = std::max(took, SteadyClock::now() - t0);
    ASSERT_TRUE(p.end(kWait));
    ASSERT_EQ(check_memlet_file(kName).memlets, kept);
  }
  int purged = 0, untouched = 0;
  const auto budget = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
  // One purge killed at a moment drawn from [from, to) microseconds after its
  // keys were sent; the file must hold the purge wholly or not at all.
  auto kill_round = [&](const std::string& where, long long from, long long to) {
    write_memlet_file(kName, memlets, "003000");
    {
      ProofProgram p(GOMEMLET_BINARY, dir.path());
      ASSERT_TRUE(p.open_main_screen(std::string(kName) + "\r", kWait)) << where;
      p.mark();
      p.pty().send(ActionKeys::purge(kPurgeDate));
      // Drawn evenly on a log scale: the commit comes early in a purge, the
      // screen's repaint takes most of its time.
      const double lo = std::log(static_cast<double>(from + 20)), hi = std::log(static_cast<double>(to + 20));
      const double at = std::exp(lo + (hi - lo) * static_cast<double>(rng()) / static_cast<double>(rng.max()));
      const auto kill_after = std::chrono::microseconds(static_cast<long long>(at) - 20);
      p.wait_briefly([] { return false; }, kill_after);
      p.pty().kill(SIGKILL);
      ASSERT_TRUE(p.pty().wait_for_exit(kWait)) << where;
    }
    const MemletFileCheck c = check_memlet_file(kName);
    ASSERT_EQ(c.problems(), "") << where;
    EXPECT_EQ(c.last_number(), 3000) << where;
    if (c.memlets == kept) {
      ++purged;
    } else {
      ASSERT_EQ(c.memlets.size(), all.size()) << where << ": half a purge";
      ASSERT_TRUE(c.memlets == all) << where;
      ++untouched;
    }
  };
  for (long round = 0; round < rounds; ++round) {
    kill_round("round " + std::to_string(round), 0, budget * 6 / 5);
    if (HasFatalFailure()) return;
  }
  // A loaded machine can make every kill land on the same side of the
  // commit; more rounds aimed at the side not yet seen make sure both are.
  for (int extra = 0; extra < 200 && (purged == 0 || untouched == 0); ++extra) {
    if (untouched == 0) {
      kill_round("early round " + std::to_string(extra), 0, budget / 4);
    } else {
      kill_round("late round " + std::to_string(extra), budget * 2, budget * 3);
    }
    if (HasFatalFailure()) return;
  }
  std::printf("%d purges killed: %d purged whole, %d not at all (a purge takes up to %lld us)\n",
              purged + untouched, purged, untouched,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
  EXPECT_GT(purged, 0);
  EXPECT_GT(untouched, 0);
}

// A kill while start-up creates a new memlet file: the next start opens the
// file (or creates it) with its control record, never a file without one.
TEST(CrashWhileCreating, TheNextStartFindsAWholeFileOrNone) {
  TempDir dir;
  std::mt19937 rng(static_cast<unsigned>(env_number("GOMEMLET_PROOF_SEED", 20240611)));
  const long rounds = std::max(20L, env_number("GOMEMLET_PROOF_ROUNDS", 240) / 6);
  long budget_us = 3000;
  for (long round = 0; round < rounds; ++round) {
    const std::string name = "NEW" + std::to_string(round) + ".DAT";
    const std::string where = "round " + std::to_string(round);
    // Typed to the field's full width: the entry ends by itself, and no
    // remembered name shows through.
    std::string typed_name = name;
    typed_name.resize(30, ' ');
    {
      ProofProgram p(GOMEMLET_BINARY, dir.path());
      ASSERT_TRUE(p.pty().wait_for_text(21, "REMINDER FILENAME?: ", kWait)) << where;
      const auto t0 = SteadyClock::now();
      p.pty().send(typed_name);
      const auto kill_after = std::chrono::microseconds(rng() % static_cast<unsigned>(budget_us));
      if (p.wait_briefly([&] { return p.main_screen_shown(); }, kill_after)) {
        budget_us = std::max<long>(
            budget_us, std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - t0)
                           .count());
      }
      p.pty().kill(SIGKILL);
      ASSERT_TRUE(p.pty().wait_for_exit(kWait)) << where;
    }
    ProofProgram p(GOMEMLET_BINARY, dir.path());
    ASSERT_TRUE(p.pty().wait_for_text(21, "REMINDER FILENAME?: ", kWait)) << where;
    p.pty().send(typed_name);
    ASSERT_TRUE(p.pty().wait_until([&] { return p.main_screen_shown(); }, kWait))
        << where << "\n" << p.pty().screen().dump();
    ASSERT_TRUE(p.end(kWait)) << where;
    const MemletFileCheck c = check_memlet_file(name);
    ASSERT_EQ(c.problems(), "") << where;
    EXPECT_EQ(c.last_number(), 0) << where;
    EXPECT_TRUE(c.memlets.empty()) << where;
  }
}

}  // namespace
}  // namespace gm::test
