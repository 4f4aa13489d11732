#include "listing/work_batch.h"

#include <algorithm>

namespace gm {

namespace {

// The time is at offset 6, five characters.
std::uint64_t time_order(std::string_view fixed_part) {
  std::uint64_t order = 0;
  for (std::size_t i = 6; i < 11; ++i)
    order = order << 8 | (i < fixed_part.size() ? static_cast<unsigned char>(fixed_part[i]) : 0u);
  return order;
}

constexpr std::uint64_t no_time = 0x2020202020;  // five blanks

}  // namespace

void WorkBatch::add(std::size_t day, std::string_view fixed_part, std::string_view description) {
  std::string& bytes = records_[day];
  std::vector<Held>& held = held_[day];
  const auto arrival = static_cast<std::uint32_t>(held.size());
  const std::uint64_t time = time_order(fixed_part);
  if (time == no_time) {
    untimed_[day].push_back(arrival);
  } else {
    // A memlet falls on a day at most once and a full batch is written, so
    // the arrival fits below the time. (Were it cut, only the speed would
    // suffer: the work file keeps its key order whatever order it is given.)
    order_[day].push_back(time << arrival_bits | (arrival & arrival_mask));
  }
  const std::size_t length = fixed_part.size() + description.size();
  held.push_back(Held{static_cast<std::uint32_t>(bytes.size()), static_cast<std::uint32_t>(length)});
  bytes.append(fixed_part);
  bytes.append(description);
  bytes_ += length;
}

FileStatus WorkBatch::write_all(KeyedFile& work_file) {
  FileStatus status = status::success;
  for (std::size_t day = 0; day < max_listing_days && status.ok(); ++day) {
    const std::string& bytes = records_[day];
    const std::vector<Held>& held = held_[day];
    auto write = [&](std::uint32_t arrival) {
      const Held& h = held[arrival];
      status = work_file.write(std::string_view(bytes.data() + h.offset, h.length));
    };
    std::vector<std::uint64_t>& order = order_[day];
    std::sort(order.begin(), order.end());
    // Times below blanks (control bytes) first, then the untimed, then the rest.
    const auto timed = std::lower_bound(order.begin(), order.end(), no_time << arrival_bits);
    auto o = order.begin();
    for (; o != timed && status.ok(); ++o) write(static_cast<std::uint32_t>(*o & arrival_mask));
    for (auto u = untimed_[day].begin(); u != untimed_[day].end() && status.ok(); ++u) write(*u);
    for (; o != order.end() && status.ok(); ++o) write(static_cast<std::uint32_t>(*o & arrival_mask));
  }
  clear();
  return status;
}

void WorkBatch::clear() {
  for (auto& r : records_) r.clear();
  for (auto& h : held_) h.clear();
  for (auto& o : order_) o.clear();
  for (auto& u : untimed_) u.clear();
  bytes_ = 0;
}

}  // namespace gm
