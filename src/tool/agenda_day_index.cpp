/*
 * Sorts the positions of the asked-for days into lists by date part, so that a memlet need be
 * tested only against days its fixed parts allow. The constructor fills the lists in day order,
 * which keeps positions ascending; candidates then picks one list by which parts are wildcards.
 * That list can hold days the memlet does not fall on, since a weekday given beside a fixed month
 * or day is not looked at.
 */
#include "tool/agenda_day_index.h"

namespace gm::tool {
namespace {

bool wildcard(const Field<2>& f) { return f[0] == '^' && f[1] == '^'; }

// The number of a two-digit part, or -1 when it is not two digits.
int number_of(const Field<2>& f) {
  if (f[0] < '0' || f[0] > '9' || f[1] < '0' || f[1] > '9') return -1;
  return two_digits(f.data());
}

}  // namespace

AgendaDayIndex::AgendaDayIndex(const std::vector<AgendaDay>& days, Century century) {
  for (std::size_t i = 0; i < days.size(); ++i) {
    const ListingDay& d = days[i].day;
    const auto at = static_cast<std::uint16_t>(i);
    const int month = two_digits(d.date_month.data());
    const int day = two_digits(d.date_day.data());
    // A day is at most 31, so month * 32 + day is unique: January 15 is 47, December 23 is 407.
    by_month_day_[static_cast<std::size_t>(month * 32 + day)].push_back(at);
    by_day_[static_cast<std::size_t>(day)].push_back(at);
    by_month_[static_cast<std::size_t>(month)].push_back(at);
    by_weekday_[static_cast<std::size_t>(weekday_number_of(d.weekday_name.view()) - 1)].push_back(at);
    all_.push_back(at);
    // A day outside the century sets no flag but stays in the lists, where memlets with a wildcard
    // year still find it.
    if (year_in_century(century, days[i].year))
      has_two_digit_year_[static_cast<std::size_t>(days[i].year - century_base(century))] = true;
  }
}

const std::vector<std::uint16_t>& AgendaDayIndex::candidates(const MemletRecord& m) const {
  if (!wildcard(m.date_year)) {
    const int year = number_of(m.date_year);
    if (year < 0 || !has_two_digit_year_[static_cast<std::size_t>(year)]) return none_;
  }
  const bool any_month = wildcard(m.date_month);
  const bool any_day = wildcard(m.date_day);
  const int month = any_month ? 0 : number_of(m.date_month);
  const int day = any_day ? 0 : number_of(m.date_day);
  // Keeps -1 and other bad numbers from becoming list indexes. February 31 passes, but its list is
  // empty.
  if ((!any_month && (month < 1 || month > 12)) || (!any_day && (day < 1 || day > 31))) return none_;
  if (!any_month && !any_day) return by_month_day_[static_cast<std::size_t>(month * 32 + day)];
  if (!any_day) return by_day_[static_cast<std::size_t>(day)];
  if (!any_month) return by_month_[static_cast<std::size_t>(month)];
  if (m.weekday == "   ") return all_;
  const int weekday = weekday_number_of(m.weekday.view());
  return weekday == 0 ? none_ : by_weekday_[static_cast<std::size_t>(weekday - 1)];
}

}  // namespace gm::tool
