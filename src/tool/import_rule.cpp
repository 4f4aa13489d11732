/*
 * Turns a parsed recurrence rule into memlet forms and tests such forms against days of the
 * calendar. A rule goes through take_dtstart_parts first and rule_forms second; the forms can then
 * be asked about single days or about the end of a year. Both questions write the form into a
 * blank record with put_form and let memlet_falls_on decide, so the answer follows the same test
 * as the listing's.
 */
#include "tool/import_rule.h"

#include <algorithm>

#include "records/memlet_falls_on.h"
#include "tool/agenda_days.h"

namespace gm::tool {
namespace {

namespace chr = std::chrono;

// A count of 0 means none and is left out: a count of 2 on weekday 1 gives 2MO, a count of 0 gives
// MO.
std::string by_day_text(const ByDay& d) {
  return (d.n != 0 ? std::to_string(d.n) : std::string()) + std::string(rfc_weekday_name(d.weekday));
}

MemletRecord form_record(const MemletForm& form) {
  MemletRecord m;  // all blanks
  // The -1 leaves the year at ^^, so the form is tested for any year.
  put_form(form, -1, m);
  return m;
}

}  // namespace

void take_dtstart_parts(RecurrenceRule& r, chr::sys_days dtstart) {
  const chr::year_month_day ymd{dtstart};
  const int month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  const int day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  switch (r.frequency) {
    case Frequency::daily:
      break;
    case Frequency::weekly:
      // The ISO number runs from 1 for Monday to 7 for Sunday, as a form's weekday does. A weekly
      // rule with BYMONTHDAY gets no weekday here and is refused in rule_forms.
      if (r.days.empty() && r.monthdays.empty()) r.days.push_back({0, static_cast<int>(chr::weekday{dtstart}.iso_encoding())});
      break;
    case Frequency::monthly:
      if (r.days.empty() && r.monthdays.empty()) r.monthdays.push_back(day);
      break;
    case Frequency::yearly:
      // FREQ=YEARLY with BYMONTH=3,9 and a DTSTART on January 15 becomes March 15 and September
      // 15. If weekdays or days of the month are given, nothing is added, and absent months stay
      // free.
      if (r.days.empty() && r.monthdays.empty()) {
        if (r.months.empty()) r.months.push_back(month);
        r.monthdays.push_back(day);
      }
      break;
  }
}

bool rule_forms(const RecurrenceRule& r, std::vector<MemletForm>& forms, std::string& why) {
  const bool counted_in_year = r.frequency == Frequency::yearly && r.months.empty();
  for (const ByDay& d : r.days) {
    if (d.n == 0) continue;
    const std::string part = "BYDAY=" + by_day_text(d);
    // The returns below set why and then yield false through the comma operator.
    if (r.frequency == Frequency::daily || r.frequency == Frequency::weekly)
      return why = part + " is not a rule of its own: a count goes with MONTHLY or YEARLY only", false;
    // The first four of a weekday in a year all fall in January; a fifth
    // may not.
    if (counted_in_year && d.n > 4)
      return why = part + " counts in the whole year, and a memlet's week counts in its month", false;
    if (d.n > 5) return why = part + ": a month has at most five of a weekday", false;
  }
  if (r.frequency == Frequency::weekly && !r.monthdays.empty())
    return why = "BYMONTHDAY is not a rule of its own with FREQ=WEEKLY", false;

  forms.clear();
  // An empty list stands for one part left free.
  const std::size_t months = std::max<std::size_t>(r.months.size(), 1);
  const std::size_t monthdays = std::max<std::size_t>(r.monthdays.size(), 1);
  const std::size_t days = std::max<std::size_t>(r.days.size(), 1);
  // One form for each combination: BYMONTH=3,9 with BYDAY=MO,WE gives 2 x 1 x 2 = 4.
  for (std::size_t i = 0; i < months; ++i)
    for (std::size_t j = 0; j < monthdays; ++j)
      for (std::size_t k = 0; k < days; ++k) {
        // The loop runs once for an empty list too, so the list is tested before it is indexed.
        const ByDay d = r.days.empty() ? ByDay{} : r.days[k];
        MemletForm f;
        f.weekday = d.weekday;
        f.week = d.weekday == 0 ? ' ' : d.n == 0 ? '^' : static_cast<char>('0' + d.n);
        // A count through the whole year is pinned to January: a yearly 2MO becomes the second
        // Monday of that month. A weekday without a count in the same rule keeps its month free.
        f.month = counted_in_year && d.n != 0 ? 1 : r.months.empty() ? 0 : r.months[i];
        f.day = r.monthdays.empty() ? 0 : r.monthdays[j];
        // A value repeated in the rule, as in BYMONTHDAY=1,1, would otherwise give the same memlet
        // twice.
        if (std::find(forms.begin(), forms.end(), f) == forms.end()) forms.push_back(f);
      }
  return true;
}

void put_form(const MemletForm& form, int year_digits, MemletRecord& m) {
  m.weekday.assign(form.weekday == 0 ? "   " : weekday_names[static_cast<std::size_t>(form.weekday - 1)]);
  m.week_of_month[0] = form.week;
  auto part = [](Field<2>& field, int value) {
    if (value <= 0) {
      field.assign("^^");
    } else {
      put_two_digits(field.data(), value);
    }
  };
  part(m.date_month, form.month);
  part(m.date_day, form.day);
  if (year_digits < 0) {
    m.date_year.assign("^^");
  } else {
    put_two_digits(m.date_year.data(), year_digits);
  }
}

bool forms_fall_on(const std::vector<MemletForm>& forms, chr::sys_days day) {
  const ListingDay d = agenda_day(day).day;
  for (const MemletForm& f : forms)
    if (memlet_falls_on(form_record(f), d)) return true;
  return false;
}

YearEnd year_end(const std::vector<MemletForm>& forms, chr::sys_days dtstart) {
  // The records are made once, as the second search may ask about them for 400 years of days.
  std::vector<MemletRecord> records;
  for (const MemletForm& f : forms) records.push_back(form_record(f));
  auto falls = [&](chr::sys_days day) {
    const ListingDay d = agenda_day(day).day;
    return std::any_of(records.begin(), records.end(), [&](const MemletRecord& m) { return memlet_falls_on(m, d); });
  };
  const chr::year year = chr::year_month_day{dtstart}.year();
  YearEnd out;
  // Runs backwards, so the first hit is the last day of the year. It stops at dtstart: for a
  // yearly March 10 rule that starts in June, last_in_year stays empty.
  for (chr::sys_days d = chr::sys_days{year / 12 / 31}; d >= dtstart; d -= chr::days{1})
    if (falls(d)) {
      out.last_in_year = d;
      break;
    }
  // The weekdays of the calendar repeat every 400 years: a form that falls
  // on no day in those falls on none at all.
  const chr::sys_days after = chr::sys_days{(year + chr::years{1}) / 1 / 1};
  // 400 years are 400 x 365 + 97 leap days = 146097 days. February 30 goes through them all and
  // leaves first_after empty.
  for (chr::sys_days d = after; d < after + chr::days{146097}; d += chr::days{1})
    if (falls(d)) {
      out.first_after = d;
      break;
    }
  return out;
}

void append_rule_words(std::string& out, const RecurrenceRule& r) {
  static constexpr const char* words[] = {"daily", "weekly", "monthly", "yearly"};
  // The table is indexed by the value of the frequency, so its order must follow that of the
  // enumerators.
  out += words[static_cast<int>(r.frequency)];
  auto numbers = [&](const std::vector<int>& list) {
    for (std::size_t k = 0; k < list.size(); ++k) {
      if (k > 0) out += ',';
      out += std::to_string(list[k]);
    }
  };
  if (!r.months.empty()) {
    out += " in month ";
    numbers(r.months);
  }
  if (!r.days.empty() || !r.monthdays.empty()) out += " on ";
  for (std::size_t k = 0; k < r.days.size(); ++k) {
    if (k > 0) out += ',';
    out += by_day_text(r.days[k]);
  }
  if (!r.monthdays.empty()) {
    out += r.days.empty() ? "day " : " and day ";
    numbers(r.monthdays);
  }
}

}  // namespace gm::tool
