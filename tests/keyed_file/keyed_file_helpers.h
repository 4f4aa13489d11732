#pragma once
// Small helpers shared by the keyed file tests.
#include <map>
#include <string>
#include <vector>

#include "keyed_file/keyed_file.h"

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

}  // namespace gm::test
