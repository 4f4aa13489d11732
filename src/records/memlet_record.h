#pragma once
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "records/century.h"
#include "records/field.h"

namespace gm {

// One memlet: 29 fixed characters and up to 400 of description, laid out
// exactly as stored in the memlet file.
struct MemletRecord {
  Field<6> memlet_number;
  Field<2> time_hour;
  Field<1> time_separator;
  Field<2> time_minute;
  Field<3> weekday;
  Field<1> week_of_month;
  Field<2> date_month;
  Field<2> date_day;
  Field<2> date_year;
  Field<5> reserved;
  Field<3> description_length;
  Field<400> description;

  static constexpr std::size_t fixed_length = 29;
  static constexpr std::size_t max_length = 429;

  // The time as stored, hour, separator and minute ("09:30", or blanks),
  // and the day field, weekday and week ("MON2", or blanks).
  std::string_view time() const { return std::string_view(bytes() + offsetof(MemletRecord, time_hour), 5); }
  std::string_view day_field() const { return std::string_view(bytes() + offsetof(MemletRecord, weekday), 4); }

  char* bytes() { return reinterpret_cast<char*>(this); }
  const char* bytes() const { return reinterpret_cast<const char*>(this); }
  void fill(char ch) { std::memset(bytes(), ch, max_length); }
  // The first n bytes, as written to the file.
  std::string_view record(std::size_t n) const { return std::string_view(bytes(), n); }
  // Takes a record read from the file; the rest of the area becomes spaces.
  void load(std::string_view stored) { load_record(bytes(), max_length, stored); }
  // The same for an area of which only the first `used` bytes may hold
  // anything but spaces: only those are blanked. Returns the new such count.
  std::size_t load(std::string_view stored, std::size_t used) {
    return load_record(bytes(), max_length, stored, used);
  }
};

static_assert(sizeof(MemletRecord) == MemletRecord::max_length);
static_assert(offsetof(MemletRecord, time_hour) == 6);
static_assert(offsetof(MemletRecord, time_minute) == 9);
static_assert(offsetof(MemletRecord, weekday) == 11);
static_assert(offsetof(MemletRecord, week_of_month) == 14);
static_assert(offsetof(MemletRecord, date_month) == 15);
static_assert(offsetof(MemletRecord, reserved) == 21);
static_assert(offsetof(MemletRecord, description_length) == 26);
static_assert(offsetof(MemletRecord, description) == 29);

// The weekdays of the day field, in weekday-number order: 1 is Monday.
inline constexpr std::array<std::string_view, 7> weekday_names = {"MON", "TUE", "WED", "THU",
                                                                  "FRI", "SAT", "SUN"};
// 1 (MON) to 7 (SUN), or 0 when the name is none of them.
constexpr int weekday_number_of(std::string_view name) {
  for (std::size_t i = 0; i < weekday_names.size(); ++i)
    if (name == weekday_names[i]) return static_cast<int>(i) + 1;
  return 0;
}

inline constexpr std::size_t memlet_key_length = 6;
inline constexpr std::string_view control_record_key = "000000";

// Decimal arithmetic on a six-digit number field: 999999 + 1 gives 000000
// (the high digit is lost), 000000 - 1 gives 000001 (the magnitude is kept).
// A field of spaces counts as 000000.
void add_one(Field<6>& number);
void subtract_one(Field<6>& number);

// The three-digit description length of the memlet and the work record, as
// a number; above 400 or not a number counts as 400.
int description_length_value(const Field<3>& description_length);
// The same read from the three characters at `digits`.
int description_length_value(const char* digits);
void put_description_length(Field<3>& description_length, int length);
// description_length as a number, as above.
inline int stored_description_length(const MemletRecord& record) {
  return description_length_value(record.description_length);
}
// The length of a description being edited: the position of its last
// non-space character.
int measure_description(const Field<400>& description_buffer);

// A description is shown and printed as eight lines of 50 characters.
inline constexpr std::size_t description_line_width = 50;
inline constexpr std::size_t description_line_count = 8;
// Line k (0 to 7) of a description: its 50 characters, fewer at the
// description's end, none past it (an empty view at the end).
constexpr std::string_view description_line(std::string_view description, std::size_t k) {
  const std::size_t from = k * description_line_width;
  return description.substr(from < description.size() ? from : description.size(), description_line_width);
}

// Puts the control record's key, last_memlet_number, length "001" and the
// file's century mark into the first 30 characters of m; the rest of the
// filler keeps what m held there (all of it in a century-19 file).
void set_control_record_fields(MemletRecord& m, const Field<6>& last_memlet_number, Century century);

}  // namespace gm
