#pragma once
// Which days of a run of days a memlet can fall on at all, found from its
// year and the first of its date parts that is given: a memlet of 07/04/^^
// is tested only against the 4 July of the range, one of a given year not at
// all when the range holds no day of that year. The listing indexes its up
// to 60 days, the companion tool's agenda its days of any year.
#include <array>
#include <cstdint>
#include <vector>

#include "records/listing_day.h"
#include "records/memlet_record.h"

namespace gm {

class DayIndex {
 public:
  using Position = std::uint16_t;

  // Forgets every day; the room of the lists is kept for the next days.
  void clear();
  // Adds the next day, at the position of the count of days before it.
  // two_digit_year is the day's year as a memlet of the file writes it (0
  // to 99), or -1 for a day outside the file's century, on which only a
  // memlet with a wildcard year can fall.
  void add(const ListingDay& day, int two_digit_year);
  // The listing's days in use, from the first up to the first empty entry;
  // each day's own two year digits are its year.
  void build(const ListingDays& days);

  // The positions (ascending) of the days on which the memlet may fall;
  // every day it falls on is among them.
  const std::vector<Position>& candidates(const MemletRecord& memlet) const;

 private:
  std::array<std::vector<Position>, 13 * 32> by_month_day_;
  std::array<std::vector<Position>, 32> by_day_;
  std::array<std::vector<Position>, 13> by_month_;
  std::array<std::vector<Position>, 7> by_weekday_;
  std::vector<Position> all_;
  std::vector<Position> none_;
  std::array<bool, 100> has_year_{};  // a day of the two-digit year is among the days
};

}  // namespace gm
