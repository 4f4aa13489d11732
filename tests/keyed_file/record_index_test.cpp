// The index's two ways to a record, the ordered chunks and the hash table of
// exact keys, against a std::map through long random runs of inserts,
// erases and replacements, with keys that tie on their first eight bytes.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "keyed_file/log_format.h"
#include "keyed_file/record_arena.h"
#include "keyed_file/record_index.h"

namespace gm {
namespace {

class IndexModel : public ::testing::TestWithParam<std::size_t> {};

TEST_P(IndexModel, BothWaysAgreeWithAMap) {
  const std::size_t key_length = GetParam();
  std::mt19937 rng(static_cast<unsigned>(key_length));
  RecordArena arena;
  RecordIndex index(key_length);
  std::map<std::string, const char*> model;
  // 3000 keys; those of more than eight bytes share their first eight in
  // groups of about ten.
  auto key_of = [&](unsigned n) {
    std::string k(key_length, '\0');
    const std::uint64_t head = key_length > 8 ? n / 10 : n;
    for (std::size_t i = 0; i < std::min<std::size_t>(key_length, 8); ++i)
      k[std::min<std::size_t>(key_length, 8) - 1 - i] = static_cast<char>((head >> (8 * i)) & 0xff);
    if (key_length > 8) k[key_length - 1] = static_cast<char>(n % 10);
    return k;
  };
  auto entry_for = [&](const std::string& key) {
    std::string record = key + std::string(rng() % 40, 'r');
    char* e = arena.allocate(log_format::kEntryHeaderSize + record.size());
    log_format::encode_entry(e, log_format::kPut, record.data(), record.size());
    return static_cast<const char*>(e);
  };
  auto check_all = [&] {
    ASSERT_EQ(index.size(), model.size());
    RecordIndex::Cursor at = index.begin();
    for (const auto& [k, e] : model) {
      ASSERT_FALSE(index.at_end(at));
      ASSERT_EQ(index.entry(at), e);
      ASSERT_EQ(index.find_entry(k), e);
      index.advance(at);
    }
    ASSERT_TRUE(index.at_end(at));
  };
  for (int op = 0; op < 60000; ++op) {
    const std::string key = key_of(rng() % 3000);
    const unsigned roll = rng() % 100;
    RecordIndex::Cursor at = index.lower_bound(key);
    const bool present = model.count(key) != 0;
    ASSERT_EQ(index.holds(at, key), present) << op;
    if (roll < 45) {
      if (present) continue;
      const char* e = entry_for(key);
      index.insert(at, e);
      model[key] = e;
    } else if (roll < 80) {
      if (!present) continue;
      index.erase(at);
      model.erase(key);
    } else if (roll < 95) {
      if (!present) continue;
      const char* e = entry_for(key);
      index.set(at, e);
      model[key] = e;
    } else {
      ASSERT_EQ(index.find_entry(key), present ? model[key] : nullptr) << op;
    }
    if (op % 5000 == 0) check_all();
    // Now and then the table goes and is built afresh from the chunks.
    if (op % 20011 == 20010) {
      std::size_t i = 0;
      std::vector<const char*> same;
      for (const auto& [k, e] : model) same.push_back(e);
      index.repoint([&] { return same[i++]; });
    }
  }
  check_all();
}

INSTANTIATE_TEST_SUITE_P(KeyLengths, IndexModel, ::testing::Values(std::size_t{2}, std::size_t{6},
                                                                   std::size_t{12}));

}  // namespace
}  // namespace gm
