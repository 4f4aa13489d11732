#pragma once
// An RRULE as memlet forms: the day fields and dates whose days, taken
// together, are exactly the days the rule gives (from its DTSTART on), and
// the test of an UNTIL that ends the rule with a year.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "records/memlet_record.h"
#include "tool/ics_rrule.h"

namespace gm::tool {

// One memlet's day field and date, its year left out: 0 stands for a part
// left free (^^, or no weekday).
struct MemletForm {
  int weekday = 0;  // 1 MON to 7 SUN, 0 none
  char week = ' ';  // '1'-'5', '^', or ' ' without a weekday
  int month = 0;
  int day = 0;
  friend bool operator==(const MemletForm&, const MemletForm&) = default;
};

// Fills in the parts RFC 5545 takes from DTSTART when a rule leaves them
// out: its weekday for a weekly rule, its day for a monthly one, its month
// and day (or its day in the months given) for a yearly one.
void take_dtstart_parts(RecurrenceRule& rule, std::chrono::sys_days dtstart);

// The forms of a rule whose parts are all filled in: one per combination of
// its months, days of the month and weekdays. False with the reason for a
// combination of parts that no memlet gives (BYDAY=2MO with FREQ=WEEKLY, a
// sixth weekday).
bool rule_forms(const RecurrenceRule& rule, std::vector<MemletForm>& forms, std::string& why);

// The form as a memlet's fields, year "^^" or two digits (year_digits >= 0).
void put_form(const MemletForm& form, int year_digits, MemletRecord& memlet);

// Whether any of the forms falls on the day (any year), by the listing's rule.
bool forms_fall_on(const std::vector<MemletForm>& forms, std::chrono::sys_days day);

// The days around the end of dtstart's year: the last day of that year, from
// dtstart on, on which a form falls, and the first one after that year.
struct YearEnd {
  std::optional<std::chrono::sys_days> last_in_year;
  std::optional<std::chrono::sys_days> first_after;
};
YearEnd year_end(const std::vector<MemletForm>& forms, std::chrono::sys_days dtstart);

// The filled-in rule in words for the report, appended to out:
// "weekly on MO,TU,WE,TH,FR", "yearly in month 12 on day 25".
void append_rule_words(std::string& out, const RecurrenceRule& rule);

}  // namespace gm::tool
