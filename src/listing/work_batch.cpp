#include "listing/work_batch.h"

#include <algorithm>

namespace gm {

namespace {
// The time is at offset 6, five characters; blanks sort first.
std::uint64_t time_order(std::string_view record) {
  std::uint64_t order = 0;
  for (std::size_t i = 6; i < 11; ++i)
    order = order << 8 | (i < record.size() ? static_cast<unsigned char>(record[i]) : 0u);
  return order;
}
}  // namespace

void WorkBatch::add(std::size_t day, std::string_view record) {
  std::string& bytes = records_[day];
  std::vector<Held>& held = held_[day];
  // A memlet falls on a day at most once and a full batch is written, so
  // the arrival fits below the time. (Were it cut, only the speed would
  // suffer: the work file keeps its key order whatever order it is given.)
  order_[day].push_back(time_order(record) << arrival_bits | (held.size() & arrival_mask));
  held.push_back(Held{static_cast<std::uint32_t>(bytes.size()), static_cast<std::uint32_t>(record.size())});
  bytes.append(record);
  bytes_ += record.size();
}

FileStatus WorkBatch::write_all(KeyedFile& work_file) {
  FileStatus status = status::success;
  for (std::size_t day = 0; day < max_listing_days && status.ok(); ++day) {
    const std::string& bytes = records_[day];
    const std::vector<Held>& held = held_[day];
    std::vector<std::uint64_t>& order = order_[day];
    std::sort(order.begin(), order.end());
    for (const std::uint64_t o : order) {
      const Held& h = held[o & arrival_mask];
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
  for (auto& o : order_) o.clear();
  bytes_ = 0;
}

}  // namespace gm
