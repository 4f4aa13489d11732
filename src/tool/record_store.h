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
  // Behind each record kept, slack more bytes (blanks) may be read, so a
  // reader may copy a fixed amount where the record ends sooner.
  explicit RecordStore(std::size_t slack = 0) : slack_(slack) {}

  std::string_view keep(std::string_view record) {
    const std::size_t need = record.size() + slack_;
    if (blocks_.empty() || blocks_.back().size() + need > blocks_.back().capacity()) {
      blocks_.emplace_back();
      blocks_.back().reserve(need > block_size ? need : block_size);
    }
    std::string& block = blocks_.back();
    const std::size_t at = block.size();
    block.append(record);
    block.append(slack_, ' ');
    return std::string_view(block).substr(at, record.size());
  }

 private:
  static constexpr std::size_t block_size = 1 << 20;
  std::size_t slack_;
  std::vector<std::string> blocks_;
};

}  // namespace gm::tool
