#pragma once
// The century of a memlet file: what its two-digit years mean. Century 19
// reads YY as 19YY (1986 to 1999), century 20 as 20YY (2000 to 2099). The
// century is stored once per file, in the control record's filler, and
// every rule below that depends on it takes it as an argument.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gm {

enum class Century : std::uint8_t { c19 = 19, c20 = 20 };

constexpr int century_number(Century c) { return static_cast<int>(c); }

// The century's first year: 1900 or 2000.
constexpr int century_base(Century c) { return century_number(c) * 100; }

// The full year of a two-digit year (0 to 99).
constexpr int full_year(Century c, int two_digit_year) { return century_base(c) + two_digit_year; }

// The century a year lies in, for a file created in it: 19 before 2000,
// 20 from 2000 on.
constexpr Century century_of_year(int year) { return year < 2000 ? Century::c19 : Century::c20; }

// The first and the last full year a dated memlet of the file may have:
// 1986 to 1999 in century 19 (a year above 85), 2000 to 2099 in century 20.
constexpr int first_year_of(Century c) { return c == Century::c19 ? 1986 : century_base(c); }
constexpr int last_year_of(Century c) { return century_base(c) + 99; }

// Whether a full year can be written in the file's two digits. A century-19
// file is offered today's date whatever it is (and refuses what it cannot
// hold); a century-20 file is offered blanks for a day outside 2000-2099.
constexpr bool year_in_century(Century c, int year) {
  return year >= century_base(c) && year < century_base(c) + 100;
}

// The mark in the control record (30 characters, key "000000"): filler
// bytes 12 and 13 hold "20" in a century-20 file. Anything else there,
// zero bytes or spaces as the file was created or rewritten, is century 19.
inline constexpr std::size_t century_mark_offset = 12;
inline constexpr std::string_view century_20_mark = "20";

// The century of a control record; a record too short to hold the mark is
// century 19.
constexpr Century century_of_control_record(std::string_view record) {
  return record.substr(century_mark_offset < record.size() ? century_mark_offset : record.size(), 2) ==
                 century_20_mark
             ? Century::c20
             : Century::c19;
}

// Puts the mark into a control record being written (at least 14 bytes).
// Century 19 writes nothing: the filler stays as the writer made it, so a
// century-19 file is written exactly as it always was.
constexpr void put_century_mark(char* record, Century c) {
  if (c != Century::c20) return;
  record[century_mark_offset] = century_20_mark[0];
  record[century_mark_offset + 1] = century_20_mark[1];
}

// The keyed file's format level of a memlet file: 2 for century 20, a level
// that earlier builds refuse rather than misread its years as 19YY; 1 for
// century 19, which every build reads.
constexpr std::uint16_t format_level_of(Century c) { return c == Century::c20 ? 2 : 1; }

// The years a memlet may hold (besides "^^"): century 19 above "85"; century
// 20 any two digits.
constexpr bool memlet_year_accepted(Century c, std::string_view year) {
  if (year.size() != 2 || year[0] < '0' || year[0] > '9' || year[1] < '0' || year[1] > '9')
    return false;
  return c == Century::c20 || year[0] > '8' || (year[0] == '8' && year[1] > '5');
}

// The years of a listing's range and of a purge date, as the lowest and the
// highest two characters: 86 to 98 in century 19, 00 to 98 in century 20.
// The last year is 98 so that a 60-day range starting in it ends within the
// calendar's years.
struct DateYearRange {
  std::string_view lowest;
  std::string_view highest;
};
constexpr DateYearRange request_years(Century c) {
  return c == Century::c20 ? DateYearRange{"00", "98"} : DateYearRange{"86", "98"};
}

// The year offset of the calendar: YY - 85 in century 19 (01 = 1986), YY + 1
// in century 20 (01 = 2000); and back from an offset to the two-digit year.
constexpr int year_offset_of(Century c, int two_digit_year) {
  return c == Century::c20 ? two_digit_year + 1 : two_digit_year - 85;
}
constexpr int two_digit_year_of(Century c, int year_offset) {
  return c == Century::c20 ? year_offset - 1 : year_offset + 85;
}

// The two characters a report heading writes before the year: "19" or "20".
constexpr std::string_view century_digits(Century c) { return c == Century::c20 ? "20" : "19"; }

}  // namespace gm
