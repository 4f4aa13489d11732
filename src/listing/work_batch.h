#pragma once
// The work records of a walk, held back and handed to the work file in key
// order. The walk makes them memlet by memlet, which is far from key order,
// and a keyed file takes records in key order much faster; held by day and
// put in time order within each day, they go out as the report reads them.
// The walk's memlets come in number order, so ordering a day's records by
// time and then by arrival gives the key order (date, time, number).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "keyed_file/file_status.h"
#include "keyed_file/keyed_file.h"
#include "records/listing_day.h"

namespace gm {

class WorkBatch {
 public:
  // Held records beyond this many bytes are written at once, so memory
  // stays bounded whatever the range and the memlet file.
  static constexpr std::size_t default_max_bytes = 16 * 1024 * 1024;

  explicit WorkBatch(std::size_t max_bytes = default_max_bytes) : max_bytes_(max_bytes) {}
  // Holds a record given as its fixed part (date, time, number ...) and
  // its description.
  void add(std::size_t day, std::string_view fixed_part, std::string_view description);
  bool full() const { return bytes_ >= max_bytes_; }
  bool empty() const { return bytes_ == 0; }
  // Writes every held record, day by day in time order, and forgets them.
  // Stops at the first failed write and returns its status.
  FileStatus write_all(KeyedFile& work_file);
  void clear();

 private:
  struct Held {
    std::uint32_t offset;
    std::uint32_t length;
  };
  // A day's records lie back to back in records_, each behind its length in
  // two bytes. Most memlets have no time, and blanks sort before any time
  // typed: those are found again by walking the day's bytes, in their order
  // of arrival, which is already the key order. Only the others are listed
  // apart, in timed_, each with its place in the key order in order_: the
  // time's five characters as one number (the same order as the text), and
  // below them its index in timed_. Plain numbers sort fast.
  static constexpr int arrival_bits = 24;
  static constexpr std::uint64_t arrival_mask = (std::uint64_t{1} << arrival_bits) - 1;
  std::array<std::string, max_listing_days> records_;
  std::array<std::vector<Held>, max_listing_days> timed_;
  std::array<std::vector<std::uint64_t>, max_listing_days> order_;
  std::size_t max_bytes_;
  std::size_t bytes_ = 0;
};

}  // namespace gm
