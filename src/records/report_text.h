#pragma once
// The pieces of the report by day that the listing and the companion tool's
// agenda compose alike: a day's heading, and a detail line's number and
// time.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "records/field.h"
#include "records/memlet_record.h"

namespace gm {

// "MONDAY," ... "SUNDAY," for a weekday name ("MON"), "" for anything else.
constexpr std::string_view weekday_heading_text(std::string_view weekday_name) {
  constexpr std::string_view texts[] = {"MONDAY,", "TUESDAY,", "WEDNESDAY,", "THURSDAY,",
                                        "FRIDAY,", "SATURDAY,", "SUNDAY,"};
  const int number = weekday_number_of(weekday_name);
  return number == 0 ? "" : texts[number - 1];
}

// "JANUARY" ... "DECEMBER" for 1 to 12, "" for anything else.
constexpr std::string_view month_name(int month) {
  constexpr std::string_view texts[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",
                                        "MAY",     "JUNE",     "JULY",      "AUGUST",
                                        "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
  return month >= 1 && month <= 12 ? texts[month - 1] : "";
}

// Copies the n bytes at source to out with leading blanks dropped and every
// run of blanks cut to one; returns how many were written.
inline std::size_t squeeze_blanks(const char* source, std::size_t n, char* out) {
  std::size_t written = 0;
  bool after_blank = true;
  for (std::size_t i = 0; i < n; ++i) {
    const char ch = source[i];
    if (ch == ' ') {
      if (after_blank) continue;
      after_blank = true;
    } else {
      after_blank = false;
    }
    out[written++] = ch;
  }
  return written;
}

// The date of a day's heading, 29 characters: the weekday's word and the
// month's, the day without a leading zero, a comma and the year's four
// characters, leading blanks dropped and every run of blanks cut to one:
// "FRIDAY, JANUARY 15,2027" and blanks.
inline Field<29> heading_date_text(const Field<3>& weekday_name, const Field<2>& month, const Field<2>& day,
                                   const Field<4>& year) {
  Field<29> source;
  const std::string_view weekday = weekday_heading_text(weekday_name.view());
  const std::string_view month_text = month_name(two_digit_number(month.data()));
  weekday.copy(source.data(), weekday.size());
  month_text.copy(source.data() + 11, month_text.size());
  source[22] = day[0] == '0' ? ' ' : day[0];
  source[23] = day[1];
  source[24] = ',';
  std::memcpy(source.data() + 25, year.data(), year.width);
  Field<29> text;
  squeeze_blanks(source.data(), source.width, text.data());
  return text;
}

// A day's heading: twelve blanks, "THINGS TO DO FOR " and the date text,
// 58 characters.
inline Field<58> heading_text(const Field<3>& weekday_name, const Field<2>& month, const Field<2>& day,
                              const Field<4>& year) {
  constexpr std::string_view words = "THINGS TO DO FOR ";
  Field<58> line;
  words.copy(line.data() + 12, words.size());
  const Field<29> date = heading_date_text(weekday_name, month, day, year);
  std::memcpy(line.data() + 12 + words.size(), date.data(), date.width);
  return line;
}

// A detail line's number and time from a six-digit number and a five-byte
// time: the low five digits with leading zeros blanked and "(" floating in
// front of the first digit shown (the last is always shown), ")" in
// position 7; the time at position 17 unless it is blank, its leading zero
// blanked.
inline void put_number_and_time(const char* number, const char* time, char* line) {
  const char* digits = number + 1;
  int first = 0;
  while (first < 4 && digits[first] == '0') ++first;
  line[first] = '(';
  std::memcpy(line + first + 1, digits + first, static_cast<std::size_t>(5 - first));
  line[6] = ')';
  const std::string_view t(time, 5);
  if (!(t == "     " || t == "  :  ")) {
    std::memcpy(line + 16, time, 5);
    if (line[16] == '0') line[16] = ' ';
  }
}

}  // namespace gm
