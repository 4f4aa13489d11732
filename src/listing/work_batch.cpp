#include "listing/work_batch.h"

#include <algorithm>
#include <cstring>

namespace gm {

void WorkBatch::add(std::size_t day, std::string_view record) {
  std::string& bytes = records_[day];
  held_[day].push_back(Held{static_cast<std::uint32_t>(bytes.size()), static_cast<std::uint32_t>(record.size())});
  bytes.append(record);
  bytes_ += record.size();
}

FileStatus WorkBatch::write_all(KeyedFile& work_file) {
  FileStatus status = status::success;
  for (std::size_t day = 0; day < max_listing_days && status.ok(); ++day) {
    const std::string& bytes = records_[day];
    std::vector<Held>& held = held_[day];
    // The time is at offset 6, five characters; blanks sort first.
    std::stable_sort(held.begin(), held.end(), [&bytes](const Held& a, const Held& b) {
      return std::memcmp(bytes.data() + a.offset + 6, bytes.data() + b.offset + 6, 5) < 0;
    });
    for (const Held& h : held) {
      status = work_file.write(std::string_view(bytes.data() + h.offset, h.length));
      if (!status.ok()) break;
    }
  }
  clear();
  return status;
}

void WorkBatch::clear() {
  for (auto& r : records_) r.clear();
  for (auto& h : held_) h.clear();
  bytes_ = 0;
}

}  // namespace gm
