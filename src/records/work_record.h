#pragma once
// One record of the work file GOMEMLET.WRK: a memlet on one day of the
// listing, or a day on which nothing falls. The key (date, time, number)
// is the report's order.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "records/field.h"

namespace gm {

struct WorkRecord {
  Field<2> work_year;
  Field<2> work_month;
  Field<2> work_day;
  Field<5> work_time;
  Field<6> work_number;
  Field<3> weekday_name;
  char reserved[6];
  Field<3> description_length;
  Field<400> description;

  static constexpr std::size_t fixed_length = 29;
  static constexpr std::size_t max_length = 429;

  WorkRecord() { std::memset(reserved, 0, sizeof reserved); }
  char* bytes() { return reinterpret_cast<char*>(this); }
  const char* bytes() const { return reinterpret_cast<const char*>(this); }
  std::string_view record(std::size_t n) const { return std::string_view(bytes(), n); }
  // The date as YYMMDD, the first six characters.
  std::string_view date() const { return std::string_view(bytes(), 6); }
  // Takes a record read from the file; the rest of the area becomes spaces.
  void load(std::string_view stored) { load_record(bytes(), max_length, stored); }
};
static_assert(sizeof(WorkRecord) == WorkRecord::max_length);
static_assert(offsetof(WorkRecord, work_time) == 6);
static_assert(offsetof(WorkRecord, work_number) == 11);
static_assert(offsetof(WorkRecord, weekday_name) == 17);
static_assert(offsetof(WorkRecord, reserved) == 20);
static_assert(offsetof(WorkRecord, description_length) == 26);
static_assert(offsetof(WorkRecord, description) == 29);

inline constexpr std::size_t work_key_length = 17;
inline constexpr std::string_view work_file_name = "GOMEMLET.WRK";
inline constexpr std::string_view no_activity_number = "999999";
inline constexpr std::string_view no_activity_text = "**** No activities scheduled ****";
static_assert(no_activity_text.size() == 33);

}  // namespace gm
