// The replay of a log's entries at open against a plain map played entry by
// entry: logs that start with a run in key order and go on in any order,
// keys that share their first eight bytes, and entries that contradict the
// ones before them.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "keyed_file/log_format.h"
#include "keyed_file/log_replay.h"

namespace gm {
namespace {

using namespace log_format;

struct Played {
  std::vector<std::string> entries;  // encoded, in log order
  std::map<std::string, std::string> live;
  std::uint64_t live_bytes = 0;
  bool contradicts = false;
};

// Random entries over keys that share long beginnings, each checked against
// the map as it comes. `in_order` puts come first, in rising key order.
Played random_log(std::mt19937& rng, std::size_t key_length, int in_order, int changes, bool allow_contradiction) {
  Played p;
  auto key_of = [&](unsigned n) {
    std::string k(key_length, '0');
    for (std::size_t i = 0; i < key_length && n; ++i, n /= 7) k[key_length - 1 - i] = static_cast<char>('0' + n % 7);
    return k;
  };
  auto add = [&](EntryType type, const std::string& payload) {
    std::string e(kEntryHeaderSize + payload.size(), '\0');
    encode_entry(e.data(), type, payload.data(), payload.size());
    p.entries.push_back(e);
  };
  for (int i = 0; i < in_order; ++i) {
    const std::string r = key_of(static_cast<unsigned>(i * 3)) + "run";
    add(kPut, r);
    p.live[r.substr(0, key_length)] = r;
  }
  for (int i = 0; i < changes; ++i) {
    const std::string k = key_of(static_cast<unsigned>(rng() % static_cast<unsigned>(3 * in_order + 40)));
    const bool present = p.live.count(k) != 0;
    const std::string r = k + std::string(rng() % 20, static_cast<char>('a' + rng() % 26));
    const unsigned what = rng() % 3;
    if (allow_contradiction && rng() % 97 == 0) {
      // Whichever of the three this key cannot take now.
      add(present ? kPut : (what ? kReplace : kDelete), present ? r : what ? r : k);
      p.contradicts = true;
      return p;
    }
    if (!present) {
      add(kPut, r);
      p.live[k] = r;
    } else if (what == 0) {
      add(kDelete, k);
      p.live.erase(k);
    } else {
      add(kReplace, r);
      p.live[k] = r;
    }
  }
  for (const auto& [k, r] : p.live) p.live_bytes += kEntryHeaderSize + r.size();
  return p;
}

TEST(LogReplay, GivesTheLiveRecordsInKeyOrderAsAMapPlayedInTurn) {
  std::mt19937 rng(11);
  for (std::size_t key_length : {1u, 6u, 7u, 8u, 9u, 20u})
    for (int in_order : {0, 1, 50, 3000})
      for (int changes : {0, 1, 200, 5000})
        for (int round = 0; round < 3; ++round) {
          double keys = 1;
          for (std::size_t i = 0; i < key_length; ++i) keys *= 7;
          if (3.0 * in_order + 40 > keys) continue;  // the run's keys would not all differ
          SCOPED_TRACE("key length " + std::to_string(key_length) + ", " + std::to_string(in_order) +
                       " in order, " + std::to_string(changes) + " changes, round " + std::to_string(round));
          const Played p = random_log(rng, key_length, in_order, changes, round == 2);
          LogReplay replay(key_length);
          replay.expect(round == 1 ? 0 : p.entries.size());  // and one that has to grow
          for (const std::string& e : p.entries) {
            std::size_t one = 1;
            *replay.room(one) = replay.slot(e.data(), RecordIndex::prefix_of({entry_payload(e.data()), key_length}),
                                            e[6], e.size());
            replay.take(1);
          }
          ASSERT_EQ(replay.finish(), !p.contradicts);
          if (p.contradicts) continue;
          std::vector<std::string> got;
          for (std::size_t i = 0; i < replay.live_count(); ++i) {
            const char* e = replay.live()[i].entry;
            got.emplace_back(entry_payload(e), entry_length(e));
            EXPECT_EQ(replay.live()[i].prefix, RecordIndex::prefix_of({entry_payload(e), key_length}));
          }
          std::vector<std::string> want;
          for (const auto& [k, r] : p.live) want.push_back(r);
          EXPECT_EQ(got, want);
          EXPECT_EQ(replay.live_bytes(), p.live_bytes);
        }
}

}  // namespace
}  // namespace gm
