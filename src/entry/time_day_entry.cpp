#include "entry/time_day_entry.h"

#include <string_view>

#include "records/field_rules.h"
#include "entry/sub_field.h"
#include "ui/terminal.h"

namespace gm {
namespace {

constexpr int time_row = 8;
constexpr int hour_column = 21;
constexpr int minute_column = 24;
constexpr int day_row = 8;
constexpr int day_column = 41;

constexpr std::string_view invalid_time = "INVALID TIME - HIT ENTER TO CONTINUE";
constexpr std::string_view invalid_weekday = "MUST BE MON TUE WED THU FRI SAT OR SUN - HIT ENTER";
constexpr std::string_view invalid_week = "MUST BE DAY1, 2, 3, 4, 5 OR ^-HIT ENTER TO CONTINUE";

bool time_accepted(const MemletRecord& m) {
  return time_part_accepted(m.time_hour.view(), hour_below) &&
         time_part_accepted(m.time_minute.view(), minute_below);
}

}  // namespace

int enter_time(MemletRun s) {
  MemletRecord& m = edit_current_memlet(s);
  for (;;) {
    int code = accept_sub_field(s, time_row, hour_column, m.time_hour.span());
    // A single digit typed into the hour is the hour: "5 " means " 5".
    if (m.time_hour[1] == ' ') {
      m.time_hour[1] = m.time_hour[0];
      m.time_hour[0] = ' ';
    }
    write_sub_field(s, time_row, hour_column, m.time_hour.span());
    KeyOutcome outcome = answer_key(s, code);
    if (outcome == KeyOutcome::leave) return code;
    if (outcome == KeyOutcome::again) continue;

    m.time_separator[0] = ':';

    code = accept_sub_field(s, time_row, minute_column, m.time_minute.span());
    write_sub_field(s, time_row, minute_column, m.time_minute.span());
    outcome = answer_key(s, code);
    if (outcome == KeyOutcome::leave) return code;
    if (outcome == KeyOutcome::again) continue;  // back to the hour

    // A single digit typed into the minute is tens-padded: "5 " means "05".
    if (m.time_minute[1] == ' ' && m.time_minute[0] != ' ') {
      m.time_minute[1] = m.time_minute[0];
      m.time_minute[0] = '0';
    }
    write_sub_field(s, time_row, minute_column, m.time_minute.span());

    if (m.time_hour.is_blank() && m.time_minute.is_blank()) {
      m.time_separator[0] = ' ';
      return code;
    }
    // A time that is not blank has no blanks: " 5:05" is 05:05, "12:  " is 12:00.
    for (Field<2>* part : {&m.time_hour, &m.time_minute})
      for (char& c : part->c)
        if (c == ' ') c = '0';

    if (time_accepted(m)) return code;
    show_message_and_wait(s, invalid_time);
  }
}

int enter_day(MemletRun s) {
  MemletRecord& m = edit_current_memlet(s);
  for (;;) {
    // The weekday and the week of the month are entered as one field of four.
    Field<4> day;
    for (int i = 0; i < 3; ++i) day[i] = m.weekday[i];
    day[3] = m.week_of_month[0];
    const int code = accept_sub_field(s, day_row, day_column, day.span());
    for (int i = 0; i < 3; ++i) m.weekday[i] = day[i];
    m.week_of_month[0] = day[3];
    write_sub_field(s, day_row, day_column, day.span());

    const KeyOutcome outcome = answer_key(s, code);
    if (outcome == KeyOutcome::leave) return code;
    if (outcome == KeyOutcome::again) continue;

    if (day.is_blank()) return code;  // no day field

    // The record holds the weekday in capitals; the screen keeps what was typed.
    for (char& c : m.weekday.c)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');

    if (!weekday_accepted(m.weekday.view())) {
      show_message_and_wait(s, invalid_weekday);
      continue;
    }
    if (!week_accepted(m.week_of_month[0])) {
      show_message_and_wait(s, invalid_week);
      continue;
    }
    return code;
  }
}

}  // namespace gm
