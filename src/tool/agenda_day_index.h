#pragma once
// Which days of an agenda a memlet can fall on at all, found from its year
// and the first of its date parts that is given: a memlet of 07/04/^^ is
// tested only against the 4 July of the range, one of a given year not at
// all when the range holds no day of that year.
#include <array>
#include <cstdint>
#include <vector>

#include "records/memlet_record.h"
#include "tool/agenda_days.h"

namespace gm::tool {

class AgendaDayIndex {
 public:
  // The memlets' two-digit years are years of the century.
  AgendaDayIndex(const std::vector<AgendaDay>& days, Century century);
  // The positions (ascending) of the days on which the memlet may fall;
  // every day it falls on is among them.
  const std::vector<std::uint16_t>& candidates(const MemletRecord& memlet) const;

 private:
  std::array<std::vector<std::uint16_t>, 13 * 32> by_month_day_;
  std::array<std::vector<std::uint16_t>, 32> by_day_;
  std::array<std::vector<std::uint16_t>, 13> by_month_;
  std::array<std::vector<std::uint16_t>, 7> by_weekday_;
  std::vector<std::uint16_t> all_;
  std::vector<std::uint16_t> none_;
  std::array<bool, 100> has_two_digit_year_{};  // a day of the century's year YY is in the range
};

}  // namespace gm::tool
