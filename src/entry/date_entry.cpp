#include "entry/date_entry.h"

#include <string_view>

#include "records/field_rules.h"
#include "entry/sub_field.h"
#include "ui/terminal.h"

namespace gm {
namespace {

constexpr int date_row = 8;

// One date part on the screen, with the values it accepts.
struct DatePart {
  int column;
  bool right_align;          // a single digit typed means "0" and that digit
  bool (*accepted)(std::string_view value, Century century);
  std::string_view refused;  // the message for any other value
};

constexpr DatePart month_part{58, true, [](std::string_view v, Century) { return date_part_accepted(v, month_limits); },
                              "MUST BE ^^ OR VALID MONTH-HIT ENTER TO CONTINUE"};
constexpr DatePart day_part{61, true, [](std::string_view v, Century) { return date_part_accepted(v, day_limits); },
                            "DAY MUST BE ^^ OR VALID DAY-HIT ENTER TO CONTINUE"};
// The year reads in the file's century.
constexpr DatePart year_part_19{64, false, date_year_accepted, "YEAR MUST BE ^^ OR > 85 - HIT ENTER TO CONTINUE"};
constexpr DatePart year_part_20{64, false, date_year_accepted,
                                "YEAR MUST BE ^^ OR 00 TO 99 - HIT ENTER TO CONTINUE"};

// Returns only with an accepted value (key code 0 or Enter) or with Esc.
int enter_date_part(MemletRun s, const DatePart& part, Field<2>& value) {
  for (;;) {
    const int code = accept_sub_field(s, date_row, part.column, value.span());
    if (part.right_align && value[1] == ' ') {
      value[1] = value[0];
      value[0] = '0';
    }
    write_sub_field(s, date_row, part.column, value.span());

    const KeyOutcome outcome = answer_key(s, code);
    if (outcome == KeyOutcome::leave) return code;
    if (outcome == KeyOutcome::again) continue;  // this part again, never an earlier one
    if (part.accepted(value.view(), s.memlet.century)) return code;
    show_message_and_wait(s, part.refused);
  }
}

}  // namespace

int enter_date_month(MemletRun s) { return enter_date_part(s, month_part, edit_current_memlet(s).date_month); }
int enter_date_day(MemletRun s) { return enter_date_part(s, day_part, edit_current_memlet(s).date_day); }
int enter_date_year(MemletRun s) {
  const DatePart& part = s.memlet.century == Century::c20 ? year_part_20 : year_part_19;
  return enter_date_part(s, part, edit_current_memlet(s).date_year);
}

int enter_date(MemletRun s) {
  int code = enter_date_month(s);
  if (code == key_code::esc) return code;
  code = enter_date_day(s);
  if (code == key_code::esc) return code;
  return enter_date_year(s);
}

}  // namespace gm
