#pragma once
// Which days of a listing a memlet can fall on at all, found from the first
// of its date parts that is given: a memlet of 07/04/^^ needs testing only
// against the one 4 July of the range, not against all 60 days.
#include <array>
#include <cstdint>
#include <vector>

#include "records/listing_day.h"
#include "records/memlet_record.h"

namespace gm {

class ListingDayIndex {
 public:
  // Indexes the days in use, from the first up to the first empty entry.
  void build(const ListingDays& days);
  // The positions (ascending) of the days on which the memlet may fall;
  // every day it falls on is among them.
  const std::vector<std::uint8_t>& candidates(const MemletRecord& memlet) const;

 private:
  std::array<std::vector<std::uint8_t>, 13 * 32> by_month_day_;
  std::array<std::vector<std::uint8_t>, 32> by_day_;
  std::array<std::vector<std::uint8_t>, 13> by_month_;
  std::array<std::vector<std::uint8_t>, 7> by_weekday_;
  std::vector<std::uint8_t> all_;
  std::vector<std::uint8_t> none_;
};

}  // namespace gm
