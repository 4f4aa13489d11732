// Random operation sequences against a plain in-memory model of a keyed file:
// a std::map for the records and an explicit read-next position.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "keyed_file/keyed_file.h"
#include "support/fakes.h"

namespace gm {
namespace {

// Runs seeded random writes, deletes, replaces, reads, starts, walks and reopens on a real
// KeyedFile and on a map-based model side by side, and stops at the first status or record that
// differs. The model's answer is the expected value for each step, so both sides must get the same
// calls in the same order. Reads, starts and walks share one position, which changes to the
// records leave alone. Each sequence ends with a reopen for input and a full walk compared with
// the map.
struct Model {
  std::map<std::string, std::string> records;
  // The position is a key and not an iterator, so it outlives the record it came from: after
  // reading B and deleting it, the next read gives the first key above B, even one written since.
  enum class Pos { at_or_after, after, end_of_file } pos = Pos::at_or_after;
  std::string pos_key;  // "" with at_or_after: the first record

  // A failed read changes neither the position nor the caller's string.
  FileStatus read(const std::string& key, std::string& out) {
    auto it = records.find(key);
    if (it == records.end()) return status::not_found;
    out = it->second;
    pos = Pos::after;
    pos_key = key;
    return status::success;
  }
  // Unlike a failed read, a failed start moves the position, to the end. A successful one keeps
  // the key it found, not the key asked for: a start at 15 that finds 20 still reads 20 next if 17
  // is written in between.
  FileStatus start(const std::string& key, bool greater) {
    auto it = greater ? records.upper_bound(key) : records.lower_bound(key);
    if (it == records.end()) {
      pos = Pos::end_of_file;
      return status::not_found;
    }
    pos = Pos::at_or_after;
    pos_key = it->first;
    return status::success;
  }
  // The end is sticky: a record written past the last one is not returned until a read, a start or
  // a reopen moves the position.
  FileStatus read_next(std::string& out) {
    if (pos == Pos::end_of_file) return status::end_of_file;
    auto it = pos == Pos::after ? records.upper_bound(pos_key) : records.lower_bound(pos_key);
    if (it == records.end()) {
      pos = Pos::end_of_file;
      return status::end_of_file;
    }
    out = it->second;
    pos = Pos::after;
    pos_key = it->first;
    return status::success;
  }
  FileStatus write(const std::string& key, const std::string& rec) {
    // emplace leaves an existing record as it was, so a duplicate write changes nothing.
    return records.emplace(key, rec).second ? status::success : status::duplicate_key;
  }
  FileStatus remove(const std::string& key) {
    return records.erase(key) ? status::success : status::not_found;
  }
  FileStatus replace(const std::string& key, const std::string& rec) {
    auto it = records.find(key);
    if (it == records.end()) return status::not_found;
    it->second = rec;
    return status::success;
  }
  void reopened() {
    pos = Pos::at_or_after;
    pos_key.clear();
  }
};

struct ModelCase {
  std::size_t key_length;
  std::uint64_t compaction_floor;
  Durability durability;
  int sequences;
  int ops;
};

void PrintTo(const ModelCase& c, std::ostream* os) {
  *os << "key_length=" << ::testing::PrintToString(c.key_length)
      << ", " << "compaction_floor=" << ::testing::PrintToString(c.compaction_floor)
      << ", " << "sequences=" << ::testing::PrintToString(c.sequences)
      << ", " << "ops=" << ::testing::PrintToString(c.ops);
}

std::string status_text(FileStatus s) { return std::string(s.text()); }

class KeyedFileModelTest : public ::testing::TestWithParam<ModelCase> {};

// A value set in the environment replaces the sequence count of every case.
int sequences_from_env(int fallback) {
  const char* v = std::getenv("KEYED_FILE_MODEL_SEQUENCES");
  return v ? std::atoi(v) : fallback;
}

TEST_P(KeyedFileModelTest, EveryStatusAndRecordAgreesWithTheModel) {
  const ModelCase c = GetParam();
  test::TempDir dir;
  PosixFileLayer files;
  // Bytes that test unsigned comparison and embedded zeros.
  const std::string alphabet = std::string("\0A\x7f\x80\xff", 5);
  const int sequences = sequences_from_env(c.sequences);
  for (int seq = 0; seq < sequences; ++seq) {
    // The seed depends only on the sequence number and key length, so a failing sequence can be
    // repeated: sequence 3 with 6-byte keys uses 3 * 7919 + 6 = 23763. Cases with equal key
    // lengths replay the same operations under different floors and durabilities.
    std::mt19937 rng(static_cast<unsigned>(seq * 7919 + c.key_length));
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    // A pool of keys that share long prefixes, so they collide and tie on
    // their first eight bytes.
    std::string base;
    for (std::size_t i = 0; i < c.key_length; ++i) base += alphabet[pick(alphabet.size())];
    std::vector<std::string> pool;
    for (int i = 0; i < 12; ++i) {
      std::string k = base;
      // One or two bytes of the base are redrawn, possibly to the same value, so the pool may hold
      // equal keys.
      for (int j = 0, m = 1 + static_cast<int>(pick(2)); j < m; ++j)
        k[pick(c.key_length)] = alphabet[pick(alphabet.size())];
      pool.push_back(k);
    }
    auto make_record = [&](const std::string& key) {
      // The + 1 lets a record reach max_record exactly. A quarter are then cut to at most two
      // bytes beyond the key, 6 to 8 for a 6-byte key.
      std::size_t len = c.key_length + pick(KeyedFile::max_record - c.key_length + 1);
      if (pick(4) == 0) len = c.key_length + pick(3);
      std::string r = key;
      while (r.size() < len) r += pick(5) == 0 ? '\0' : static_cast<char>('a' + pick(26));
      return r;
    };

    const std::string name = "model" + std::to_string(seq) + ".kf";
    KeyedFile file(files, c.durability);
    file.set_compaction_floor(c.compaction_floor);
    ASSERT_EQ(status_text(file.open_output(name, c.key_length)), "00");
    Model model;
    for (int op = 0; op < c.ops; ++op) {
      SCOPED_TRACE("sequence " + std::to_string(seq) + " op " + std::to_string(op));
      const std::string& key = pool[pick(pool.size())];
      const std::string sentinel = "untouched";
      // Both strings start equal, so comparing them after a failed read also proves that the file
      // left its output untouched.
      std::string got = sentinel, want = sentinel;
      unsigned roll = static_cast<unsigned>(pick(100));
      if (roll < 25) {
        std::string r = make_record(key);
        ASSERT_EQ(status_text(file.write(r)), status_text(model.write(key, r)));
      } else if (roll < 37) {
        ASSERT_EQ(status_text(file.remove(key)), status_text(model.remove(key)));
      } else if (roll < 46) {
        std::string r = make_record(key);
        ASSERT_EQ(status_text(file.replace(r)), status_text(model.replace(key, r)));
      } else if (roll < 58) {
        ASSERT_EQ(status_text(file.read(key, got)), status_text(model.read(key, want)));
        ASSERT_EQ(got, want);
      } else if (roll < 74) {
        // Start keys: from the pool, or of any length and bytes.
        std::string k = key;
        // A third of the starts use a random key of zero to key_length bytes, so partial keys are
        // tried too.
        if (pick(3) == 0) {
          k.clear();
          for (std::size_t i = 0, n = pick(c.key_length + 1); i < n; ++i)
            k += alphabet[pick(alphabet.size())];
        }
        bool greater = pick(2) == 0;
        FileStatus s = greater ? file.start_greater(k) : file.start_not_less(k);
        ASSERT_EQ(status_text(s), status_text(model.start(k, greater)));
      } else if (roll < 97) {
        ASSERT_EQ(status_text(file.read_next(got)), status_text(model.read_next(want)));
        ASSERT_EQ(got, want);
      } else {
        ASSERT_EQ(status_text(file.close()), "00");
        ASSERT_EQ(status_text(file.open_io(name, c.key_length)), "00");
        // Reopening puts the file back before its first record, and the model must follow.
        model.reopened();
      }
    }
    // The file as reopened holds exactly the model's records, in order.
    ASSERT_EQ(status_text(file.close()), "00");
    ASSERT_EQ(status_text(file.open_input(name, c.key_length)), "00");
    std::string r;
    for (const auto& [k, v] : model.records) {
      ASSERT_EQ(status_text(file.read_next(r)), "00");
      ASSERT_EQ(r, v);
    }
    // One read past the last expected record shows that the file holds nothing extra.
    ASSERT_EQ(status_text(file.read_next(r)), "10");
    file.close();
    std::remove(name.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, KeyedFileModelTest,
    ::testing::Values(ModelCase{1, 64 * 1024, Durability::scratch, 200, 200},
                      ModelCase{6, 64 * 1024, Durability::scratch, 600, 300},
                      ModelCase{6, 0, Durability::scratch, 400, 300},
                      ModelCase{17, 0, Durability::scratch, 400, 300},
                      ModelCase{6, 0, Durability::synced, 20, 200}),
    [](const auto& info) {
      const ModelCase& c = info.param;
      // Test names must be unique within the suite; the suffixes tell the three cases with 6-byte
      // keys apart.
      return "key" + std::to_string(c.key_length) +
             (c.compaction_floor == 0 ? "_compacting" : "") +
             (c.durability == Durability::synced ? "_synced" : "");
    });

}  // namespace
}  // namespace gm
