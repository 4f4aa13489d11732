/*
 * Judges stored records field by field and builds control records. Each check appends sentences to
 * the caller's list instead of stopping the run, so one pass over a record can report several bad
 * fields. check_memlet_record cuts the record at fixed offsets and hands the pieces to the field
 * checks, which rely on getting pieces of the right width. What a time, date, weekday or week may
 * be is decided by the shared field rules; here their answers become text.
 */
#include "tool/memlet_check.h"

#include <algorithm>

#include "platform/cp437.h"
#include "records/field_rules.h"

namespace gm::tool {

namespace {

// True for an empty text as well, so a caller must settle the length itself, by a size test or a
// cut of fixed width.
bool digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string shown(std::string_view s) { return "\"" + cp437_to_utf8(s) + "\""; }

// A date part as the date entry accepts it; range names the accepted values.
void check_date_part(std::string_view part, std::string_view name, DatePartLimits limits,
                     std::string_view range, std::vector<std::string>& problems) {
  if (!date_part_accepted(part, limits))
    problems.push_back(std::string(name) + " " + shown(part) + " is not ^^ or " + std::string(range));
}

}  // namespace

// The control record's key is six digits too, but it is reserved and so refused as a memlet
// number.
void check_number(std::string_view number, std::vector<std::string>& problems) {
  if (number.size() != 6 || !digits(number) || number == control_record_key)
    problems.push_back("number " + shown(number) + " is not 000001-999999");
}

// Expects the five characters cut from the record. Hour and minute are judged apart, so 24 goes
// with any good minute: "24:59" passes, "25:00" does not.
void check_time(std::string_view time, std::vector<std::string>& problems) {
  if (time == "     ") return;
  const std::string_view hour = time.substr(0, 2), minute = time.substr(3, 2);
  // The time entry compares as text and turns every blank into a zero, so
  // a stored time never holds a blank.
  const bool hour_ok = time_part_accepted(hour, hour_below) && hour.find(' ') == std::string_view::npos;
  const bool minute_ok =
      time_part_accepted(minute, minute_below) && minute.find(' ') == std::string_view::npos;
  if (time.size() != 5 || time[2] != ':' || !hour_ok || !minute_ok)
    problems.push_back("time " + shown(time) + " is not blank or HH:MM (00:00-24:59)");
}

// Expects four characters. A bad weekday ends the check, so the field gets one sentence even when
// its week is wrong too.
void check_day_field(std::string_view day_field, std::vector<std::string>& problems) {
  if (day_field == "    ") return;
  if (!weekday_accepted(day_field.substr(0, 3))) {
    problems.push_back("day field " + shown(day_field) + " has no weekday MON-SUN");
    return;
  }
  if (!week_accepted(day_field[3]))
    problems.push_back("day field " + shown(day_field) + " has no week 1-5 or ^");
}

// The parts are judged one by one, never as a calendar date: month 02 with day 31 passes.
void check_date(std::string_view mmddyy, std::vector<std::string>& problems, Century century) {
  check_date_part(mmddyy.substr(0, 2), "month", month_limits, "01-12", problems);
  check_date_part(mmddyy.substr(2, 2), "day", day_limits, "01-31", problems);
  const std::string_view year = mmddyy.substr(4, 2);
  if (!date_year_accepted(year, century))
    problems.push_back("year " + shown(year) + " is not ^^ or " +
                       (century == Century::c20 ? "00-99 (century 20)" : "86-99"));
}

void check_description(std::string_view description, std::vector<std::string>& problems) {
  if (description.empty() || description.size() > 400) {
    problems.push_back("description of " + std::to_string(description.size()) +
                       " characters is not 1-400");
    return;
  }
  if (description.back() == ' ') problems.push_back("description ends in a blank");
  // One branch-free sweep first: a control character is rare.
  unsigned control = 0;
  // The cast matters where char is signed: codes 128-255 would otherwise be negative and count as
  // below 32.
  for (const char c : description) control |= static_cast<unsigned>(static_cast<unsigned char>(c) < 32);
  if (control == 0) return;
  // Only the first control character is reported, its position counted from 1.
  const auto bad = std::find_if(description.begin(), description.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 32; });
  if (bad != description.end())
    problems.push_back("description holds control character " + shown(std::string_view(&*bad, 1)) + " (code " +
                       std::to_string(static_cast<unsigned char>(*bad)) + ") at position " +
                       std::to_string(bad - description.begin() + 1));
}

// A record below 29 characters is given up at once, since the cuts below would run past its end.
// At exactly 29 the fixed fields are still checked, but there is no description to look at; one
// that is too long gets every check.
std::vector<std::string> check_memlet_record(std::string_view record, Century century) {
  std::vector<std::string> problems;
  if (record.size() < MemletRecord::fixed_length + 1 || record.size() > MemletRecord::max_length) {
    problems.push_back("record of " + std::to_string(record.size()) + " characters is not 30-429");
    if (record.size() < MemletRecord::fixed_length) return problems;
  }
  check_number(record.substr(0, 6), problems);
  check_time(record.substr(6, 5), problems);
  check_day_field(record.substr(11, 4), problems);
  check_date(record.substr(15, 6), problems, century);
  if (record.substr(21, 5) != "     ") problems.push_back("reserved " + shown(record.substr(21, 5)) + " is not blank");
  const std::string_view length = record.substr(26, 3);
  const std::size_t stored = record.size() - MemletRecord::fixed_length;
  // The digit test must come first: std::stoul throws on text without a number. A record of 41
  // characters stores 12 of description, so the field must read "012".
  if (!digits(length) || std::stoul(std::string(length)) != stored) {
    problems.push_back("description length " + shown(length) + " does not match the " +
                       std::to_string(stored) + " characters stored");
  }
  if (stored > 0) check_description(record.substr(MemletRecord::fixed_length), problems);
  return problems;
}

// With 29 characters the length field, at 26 to 28, can still be read; with fewer the check stops
// at the size.
std::vector<std::string> check_control_record(std::string_view record) {
  std::vector<std::string> problems;
  if (record.size() != 30) {
    problems.push_back("control record of " + std::to_string(record.size()) + " characters is not 30");
    if (record.size() < 29) return problems;
  }
  if (!digits(record.substr(6, 6)))
    problems.push_back("last number " + shown(record.substr(6, 6)) + " is not six digits");
  if (record.substr(26, 3) != "001")
    problems.push_back("control record length field " + shown(record.substr(26, 3)) + " is not \"001\"");
  return problems;
}

std::string control_last_number(std::string_view control_record) {
  return std::string(control_record.substr(6, 6));
}

// The pieces add up to 30 only if last_number has six characters: 6 + 6 + 14 + 4, which puts "001"
// at offset 26. The century mark is written into the finished string through a bare pointer, so it
// comes last.
std::string make_control_record(std::string_view last_number, Century century) {
  std::string record = std::string(control_record_key) + std::string(last_number) + std::string(14, ' ') + "001 ";
  put_century_mark(record.data(), century);
  return record;
}

}  // namespace gm::tool
