/*
 * Sorts the days of a listing into lists by month and day, by day, by month and by weekday, then
 * picks one list for a memlet from the date parts it gives. The result only narrows the search: a
 * weekday given beside a month or day is not looked at here, so the caller must still test each
 * candidate. References handed out point into the index, and the next build changes what they
 * show.
 */
#include "listing/listing_day_index.h"

#include <string_view>

#include "records/memlet_record.h"

namespace gm {
namespace {

// 0 (Monday) to 6, or -1 for a name that is none of them.
int weekday_number(std::string_view name) { return weekday_number_of(name) - 1; }

}  // namespace

void ListingDayIndex::build(const ListingDays& days) {
  for (auto& v : by_month_day_) v.clear();
  for (auto& v : by_day_) v.clear();
  for (auto& v : by_month_) v.clear();
  for (auto& v : by_weekday_) v.clear();
  all_.clear();
  for (std::size_t i = 0; i < days.size() && days[i].in_use(); ++i) {
    const auto at = static_cast<std::uint8_t>(i);
    const int month = two_digit_number(days[i].date_month.data());
    const int day = two_digit_number(days[i].date_day.data());
    const int weekday = weekday_number(days[i].weekday_name.view());
    all_.push_back(at);
    const bool month_ok = month >= 1 && month <= 12;
    const bool day_ok = day >= 0 && day < 32;
    // Each month takes 32 places, so 07/04 lands at 7 * 32 + 4 = 228, and the highest, 12/31, at
    // 415 of 416.
    if (month_ok && day_ok) by_month_day_[static_cast<std::size_t>(month * 32 + day)].push_back(at);
    if (day_ok) by_day_[static_cast<std::size_t>(day)].push_back(at);
    if (month_ok) by_month_[static_cast<std::size_t>(month)].push_back(at);
    if (weekday >= 0) by_weekday_[static_cast<std::size_t>(weekday)].push_back(at);
  }
}

const std::vector<std::uint8_t>& ListingDayIndex::candidates(const MemletRecord& memlet) const {
  const bool month_free = memlet.date_month == "^^";
  const bool day_free = memlet.date_day == "^^";
  const int month = two_digit_number(memlet.date_month.data());
  const int day = two_digit_number(memlet.date_day.data());
  // A given part that is not a number matches no day.
  if ((!month_free && (month < 1 || month > 12)) || (!day_free && (day < 0 || day > 31))) return none_;
  // The narrowest list comes first; the order of these tests decides which one serves.
  if (!month_free && !day_free) return by_month_day_[static_cast<std::size_t>(month * 32 + day)];
  if (!day_free) return by_day_[static_cast<std::size_t>(day)];
  if (!month_free) return by_month_[static_cast<std::size_t>(month)];
  if (!(memlet.weekday == "   ")) {
    // A weekday name that is not recognised gives -1 and so matches no day.
    const int weekday = weekday_number(memlet.weekday.view());
    return weekday < 0 ? none_ : by_weekday_[static_cast<std::size_t>(weekday)];
  }
  return all_;
}

}  // namespace gm
