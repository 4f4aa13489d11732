#include "purge/purge_rule.h"

#include <string>
#include <string_view>

namespace gm {
namespace {

constexpr std::string_view wildcard = "^^";

// Above low and below high, as text.
bool between(std::string_view part, std::string_view low, std::string_view high) {
  return part > low && part < high;
}

}  // namespace

bool purge_date_valid(const Field<6>& purge_date, Century century) {
  const std::string_view d = purge_date.view();
  const std::string_view month = d.substr(0, 2), day = d.substr(2, 2), year = d.substr(4, 2);
  // Digits are required although the text limits alone would pass "0:" or
  // "1 ": a date that is not a date must never decide what gets deleted.
  if (!is_two_digits(month.data()) || !is_two_digits(day.data()) || !is_two_digits(year.data())) return false;
  const DateYearRange years = request_years(century);
  return between(month, "00", "13") && between(day, "00", "32") && year >= years.lowest &&
         year <= years.highest;
}

Field<6> build_purge_bound(const Field<6>& purge_date) {
  Field<6> bound;
  bound[0] = purge_date[4];
  bound[1] = purge_date[5];
  bound[2] = purge_date[0];
  bound[3] = purge_date[1];
  // Two-digit decimal addition of one to the day: 09 gives 10, 31 gives 32.
  put_two_digits(bound.data() + 4, two_digits(purge_date.data() + 2) + 1);
  return bound;
}

bool purge_deletes(const MemletRecord& memlet, const Field<6>& purge_date, const Field<6>& purge_bound) {
  const std::string_view month = memlet.date_month.view();
  const std::string_view day = memlet.date_day.view();
  const std::string_view year = memlet.date_year.view();
  const std::string_view purge_month = purge_date.view().substr(0, 2);
  const std::string_view purge_year = purge_date.view().substr(4, 2);

  if (year == wildcard) return false;
  if (year < purge_year) return true;
  if (month == wildcard || year > purge_year) return false;
  // The purge year, a given month.
  if (month < purge_month) return true;
  if (day == wildcard) return false;
  std::string full(year);
  full += month;
  full += day;
  return full < purge_bound.view();
}

}  // namespace gm
