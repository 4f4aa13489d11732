#pragma once
// When a memlet falls on a day, reckoned on the real calendar of
// std::chrono rather than on the listing's own table.
#include <chrono>
#include <string>

namespace gm::test {

inline std::string two_digits(int v) {
  return std::string{static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
}

// MMDDYY of a day, with the year as given (real YY or the year offset).
inline std::string mmddyy(std::chrono::sys_days d, int year) {
  const std::chrono::year_month_day ymd{d};
  return two_digits(static_cast<int>(unsigned(ymd.month()))) +
         two_digits(static_cast<int>(unsigned(ymd.day()))) + two_digits(year);
}

inline std::string yymmdd(std::chrono::sys_days d) {
  const std::chrono::year_month_day ymd{d};
  return two_digits(static_cast<int>(ymd.year()) % 100) + mmddyy(d, 0).substr(0, 4);
}

inline const char* const weekday_names[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};

// day_field: weekday + week ("    ", "MON^", "TUE2"); date: MMDDYY with "^^".
// The weekday must be the day's, the week its occurrence in the month
// (first to fifth), and each date part given must be the day's.
inline bool expected_falls_on(const std::string& day_field, const std::string& date,
                              std::chrono::sys_days d) {
  const std::chrono::year_month_day ymd{d};
  const std::chrono::year_month_weekday ymw{d};
  const std::string weekday = day_field.substr(0, 3);
  const char week = day_field[3];
  if (weekday != "   " && weekday != weekday_names[ymw.weekday().iso_encoding() - 1]) return false;
  if (week != ' ' && week != '^' && static_cast<unsigned>(week - '0') != ymw.index()) return false;
  auto part = [&](std::size_t at, int value) {
    const std::string p = date.substr(at, 2);
    return p == "^^" || std::stoi(p) == value;
  };
  return part(0, static_cast<int>(unsigned(ymd.month()))) &&
         part(2, static_cast<int>(unsigned(ymd.day()))) && part(4, static_cast<int>(ymd.year()) % 100);
}

}  // namespace gm::test
