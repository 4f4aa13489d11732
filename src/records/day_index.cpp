#include "records/day_index.h"

namespace gm {
namespace {

bool wildcard(const Field<2>& part) { return part[0] == '^' && part[1] == '^'; }

}  // namespace

void DayIndex::clear() {
  for (auto& v : by_month_day_) v.clear();
  for (auto& v : by_day_) v.clear();
  for (auto& v : by_month_) v.clear();
  for (auto& v : by_weekday_) v.clear();
  all_.clear();
  has_year_.fill(false);
}

void DayIndex::add(const ListingDay& day, int two_digit_year) {
  const auto at = static_cast<Position>(all_.size());
  // A part that is not a number in its range (no day is made with one)
  // keeps the day out of the lists by that part: no memlet that gives the
  // part can fall on it.
  const int month = two_digit_number(day.date_month.data());
  const int day_of_month = two_digit_number(day.date_day.data());
  const int weekday = weekday_number_of(day.weekday_name.view());
  const bool month_ok = month >= 1 && month <= 12;
  const bool day_ok = day_of_month >= 1 && day_of_month <= 31;
  if (month_ok && day_ok) by_month_day_[static_cast<std::size_t>(month * 32 + day_of_month)].push_back(at);
  if (day_ok) by_day_[static_cast<std::size_t>(day_of_month)].push_back(at);
  if (month_ok) by_month_[static_cast<std::size_t>(month)].push_back(at);
  if (weekday != 0) by_weekday_[static_cast<std::size_t>(weekday - 1)].push_back(at);
  all_.push_back(at);
  if (two_digit_year >= 0 && two_digit_year < 100) has_year_[static_cast<std::size_t>(two_digit_year)] = true;
}

void DayIndex::build(const ListingDays& days) {
  clear();
  for (const ListingDay& day : days) {
    if (!day.in_use()) break;
    add(day, two_digit_number(day.date_year.data()));
  }
}

const std::vector<DayIndex::Position>& DayIndex::candidates(const MemletRecord& m) const {
  // A given part that is not a number in its range matches no day.
  if (!wildcard(m.date_year)) {
    const int year = two_digit_number(m.date_year.data());
    if (year < 0 || !has_year_[static_cast<std::size_t>(year)]) return none_;
  }
  const bool any_month = wildcard(m.date_month);
  const bool any_day = wildcard(m.date_day);
  const int month = any_month ? 0 : two_digit_number(m.date_month.data());
  const int day = any_day ? 0 : two_digit_number(m.date_day.data());
  if ((!any_month && (month < 1 || month > 12)) || (!any_day && (day < 1 || day > 31))) return none_;
  if (!any_month && !any_day) return by_month_day_[static_cast<std::size_t>(month * 32 + day)];
  if (!any_day) return by_day_[static_cast<std::size_t>(day)];
  if (!any_month) return by_month_[static_cast<std::size_t>(month)];
  if (m.weekday == "   ") return all_;
  const int weekday = weekday_number_of(m.weekday.view());
  return weekday == 0 ? none_ : by_weekday_[static_cast<std::size_t>(weekday - 1)];
}

}  // namespace gm
