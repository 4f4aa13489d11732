#pragma once
// Records kept in large blocks that never move: no allocation per record,
// and nothing copied again as more come. A kept record stays valid as long
// as the store.
#include <string>
#include <string_view>
#include <vector>

namespace gm::tool {

class RecordStore {
 public:
  std::string_view keep(std::string_view record) {
    if (blocks_.empty() || blocks_.back().size() + record.size() > blocks_.back().capacity()) {
      blocks_.emplace_back();
      blocks_.back().reserve(record.size() > block_size ? record.size() : block_size);
    }
    std::string& block = blocks_.back();
    const std::size_t at = block.size();
    block.append(record);
    return std::string_view(block).substr(at, record.size());
  }

 private:
  static constexpr std::size_t block_size = 1 << 20;
  std::vector<std::string> blocks_;
};

}  // namespace gm::tool
