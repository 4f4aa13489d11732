#pragma once
// Small helpers shared by the keyed file tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "keyed_file/keyed_file.h"
#include "support/fakes.h"
#include "support/fault_file_layer.h"

namespace gm::test {

inline std::string st(FileStatus s) { return std::string(s.text()); }

// The records a test expects a file to hold, by key.
using State = std::map<std::string, std::string>;

// Those records in key order, as a walk of the file gives them.
inline std::vector<std::string> values(const State& m) {
  std::vector<std::string> v;
  for (const auto& [k, r] : m) v.push_back(r);
  return v;
}

// Every record of a file in key order, read with open_input; "status" is
// the open's status ("00" when it opened).
struct Contents {
  std::string status;
  std::vector<std::string> records;
};

inline Contents contents_of(FileLayer& files, const std::string& path, std::size_t key_length) {
  Contents c;
  KeyedFile f(files, Durability::scratch);
  c.status = st(f.open_input(path, key_length));
  if (c.status != "00") return c;
  std::string r;
  while (f.read_next(r).ok()) c.records.push_back(r);
  return c;
}

// A record of `length` bytes with the given key and zero bytes inside.
inline std::string record_of(const std::string& key, std::size_t length, char fill = 'x') {
  std::string r = key;
  for (std::size_t i = r.size(); i < length; ++i) r += (i % 7 == 3) ? '\0' : fill;
  r.resize(length);
  return r;
}

// Power losses that keep a random part of the unsynced pages, per crash
// point, beside the one that keeps none.
inline int power_loss_seeds() {
  const char* v = std::getenv("KEYED_FILE_POWER_SEEDS");
  return v ? std::atoi(v) : 4;
}

// The power goes after a crash at changing call n: seed 0 keeps nothing
// unsynced, the others a random part of the unsynced pages (of 4 KiB or
// 512 bytes).
inline void lose_power(FaultFileLayer& files, int n, int seed) {
  if (seed == 0)
    files.power_loss();
  else
    files.power_loss(static_cast<std::uint32_t>(n * 7919 + seed), (seed / 2) % 2 ? 512 : 4096);
}

// After a crash and a power loss, C.DAT holds what was acknowledged or
// that with the change in flight, and it can be opened for update and
// changed again. A crash before the file was made may leave no file.
inline void expect_acked_or_in_flight(bool created, const State& acked, const State& in_flight) {
  PosixFileLayer real;
  Contents c = contents_of(real, "C.DAT", 6);
  if (!created && c.status == "91") return;
  ASSERT_EQ(c.status, "00");
  EXPECT_TRUE(c.records == values(acked) || c.records == values(in_flight))
      << "file holds " << c.records.size() << " records, acknowledged " << acked.size();
  KeyedFile again(real, Durability::synced);
  ASSERT_EQ(st(again.open_io("C.DAT", 6)), "00");
  ASSERT_EQ(st(again.write(record_of("999999", 30))), "00");
}

// How many changing calls `changes(f)` makes on a fresh synced C.DAT
// (compacting at every chance) when nothing fails: the crash points of its
// crash rounds.
template <typename Changes>
int changing_calls_of(Changes changes) {
  TempDir dir;
  FaultFileLayer files;
  KeyedFile f(files, Durability::synced);
  f.set_compaction_floor(0);
  EXPECT_EQ(st(f.open_output("C.DAT", 6)), "00");
  changes(f);
  return files.changing_calls();
}

// Crash rounds of a synced C.DAT (compacting at every chance) made through
// the fault layer: the process dies at each changing call from 1 to
// total_calls + 1 (the last reaching none), a write cut after each of
// `partials` bytes, and the power goes, keeping none of the unsynced pages
// or (one seed after another, the cut alternating between the first and the
// last of `partials`) some of them. `changes(f, acked, in_flight)` makes
// the round's changes until one fails, leaving what was acknowledged and
// what the change in flight would have made; the file must hold one of them.
template <typename Changes>
void crash_at_every_call(int total_calls, std::initializer_list<std::size_t> partials, Changes changes) {
  const std::size_t first = *partials.begin(), last = *(partials.end() - 1);
  const int seeds = power_loss_seeds();
  for (int n = 1; n <= total_calls + 1; ++n)
    for (int seed = 0; seed <= seeds; ++seed)
      for (std::size_t partial : partials) {
        if (seed > 0 && partial != (seed % 2 ? last : first)) continue;
        SCOPED_TRACE("crash at call " + std::to_string(n) + ", partial " + std::to_string(partial) +
                     ", pages kept by seed " + std::to_string(seed));
        TempDir dir;
        FaultFileLayer files;
        files.crash_at(n, partial);
        State acked, in_flight;
        bool created;
        {
          KeyedFile f(files, Durability::synced);
          f.set_compaction_floor(0);
          created = f.open_output("C.DAT", 6).ok();
          if (created) changes(f, acked, in_flight);
          lose_power(files, n, seed);
        }
        expect_acked_or_in_flight(created, acked, in_flight);
        if (::testing::Test::HasFatalFailure()) return;
      }
}

}  // namespace gm::test
