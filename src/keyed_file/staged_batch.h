#pragma once
// The changes of a batch not yet committed: their log entries, encoded as the
// members of one group, and whether each key they touch is present once they
// are all applied.
#include <cstddef>
#include <string>
#include <unordered_map>

namespace gm {

struct StagedBatch {
  std::string entries;
  std::size_t count = 0;
  std::unordered_map<std::string, bool> present;
};

}  // namespace gm
