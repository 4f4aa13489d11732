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
  const std::size_t length = fixed_part.size() + description.size();
  const std::uint64_t time = time_order(fixed_part);
  if (time != no_time) {
    // A memlet falls on a day at most once and a full batch is written, so
    // the index fits below the time. (Were it cut, only the speed would
    // suffer: the work file keeps its key order whatever order it is given.)
    std::vector<Held>& timed = timed_[day];
    order_[day].push_back(time << arrival_bits | (timed.size() & arrival_mask));
    timed.push_back(Held{static_cast<std::uint32_t>(bytes.size() + 2), static_cast<std::uint32_t>(length)});
  }
  const char length_bytes[2] = {static_cast<char>(length & 0xFF), static_cast<char>(length >> 8)};
  bytes.append(length_bytes, 2);
  bytes.append(fixed_part);
  bytes.append(description);
  bytes_ += length;
}

FileStatus WorkBatch::write_all(KeyedFile& work_file) {
  FileStatus status = status::success;
  for (std::size_t day = 0; day < max_listing_days && status.ok(); ++day) {
    const std::string& bytes = records_[day];
    auto write = [&](std::size_t offset, std::size_t length) {
      status = work_file.write(std::string_view(bytes.data() + offset, length));
    };
    const std::vector<Held>& timed = timed_[day];
    std::vector<std::uint64_t>& order = order_[day];
    std::sort(order.begin(), order.end());
    // Times below blanks (control bytes) first, then the untimed, then the rest.
    const auto after_blanks = std::lower_bound(order.begin(), order.end(), no_time << arrival_bits);
    auto o = order.begin();
    for (; o != after_blanks && status.ok(); ++o) {
      const Held& h = timed[*o & arrival_mask];
      write(h.offset, h.length);
    }
    for (std::size_t at = 0; at < bytes.size() && status.ok();) {
      const std::size_t length = static_cast<unsigned char>(bytes[at]) | static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
      at += 2;
      if (time_order(std::string_view(bytes.data() + at, length)) == no_time) write(at, length);
      at += length;
    }
    for (; o != order.end() && status.ok(); ++o) {
      const Held& h = timed[*o & arrival_mask];
      write(h.offset, h.length);
    }
  }
  clear();
  return status;
}

void WorkBatch::clear() {
  for (auto& r : records_) r.clear();
  for (auto& t : timed_) t.clear();
  for (auto& o : order_) o.clear();
  bytes_ = 0;
}

}  // namespace gm
