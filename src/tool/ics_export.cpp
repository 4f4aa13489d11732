#include "tool/ics_export.h"

#include <algorithm>
#include <cstdio>

#include "records/field.h"
#include "records/memlet_falls_on.h"
#include "platform/cp437.h"
#include "tool/tool_commands.h"

namespace gm::tool {
namespace {

bool is_digits(std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; }

int number(std::string_view two) { return (two[0] - '0') * 10 + (two[1] - '0'); }

std::string yyyymmdd(const AgendaDay& d) {
  char year[8];
  std::snprintf(year, sizeof year, "%04d", d.year);
  return year + d.day.date_month.str() + d.day.date_day.str();
}

// "MON" -> "MO", and so on.
std::string rfc_weekday(std::string_view weekday) {
  static constexpr std::string_view rfc[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
  const int number = weekday_number_of(weekday);
  return number == 0 ? std::string() : std::string(rfc[number - 1]);
}

// The rule without its end; every day it gives from DTSTART on, up to the
// end, is a day the listing gives, and the other way round.
std::string rule_of(const MemletRecord& m) {
  const bool month = m.date_month != "^^";
  const bool day = m.date_day != "^^";
  const bool weekday = m.weekday != "   ";
  const char week = m.week_of_month[0];
  const std::string by_month = month ? ";BYMONTH=" + std::to_string(number(m.date_month.view())) : "";
  const std::string by_monthday = day ? ";BYMONTHDAY=" + std::to_string(number(m.date_day.view())) : "";
  const std::string wd = weekday ? rfc_weekday(m.weekday.view()) : "";

  if (weekday && week >= '1' && week <= '5' && !day) {
    // Week n of the month is days 7n-6 to 7n: the n-th such weekday, and
    // the fifth only in months that have one.
    return "FREQ=MONTHLY" + by_month + ";BYDAY=" + std::string(1, week) + wd;
  }
  // A given day fixes its week, so a week number with a day adds nothing
  // (the scan over the calendar finds when they disagree: no day at all).
  const std::string by_day = weekday ? ";BYDAY=" + wd : "";
  if (month && day) return "FREQ=YEARLY" + by_month + by_day + by_monthday;
  if (day) return "FREQ=MONTHLY" + by_day + by_monthday;
  if (weekday) return "FREQ=WEEKLY" + by_month + by_day;
  return "FREQ=DAILY" + by_month;
}

}  // namespace

bool has_ics_number(const MemletRecord& m) { return is_digits(m.memlet_number.view()); }

bool has_ics_time(const MemletRecord& m) {
  if (m.time_separator != ":") return false;
  const std::string_view hour = m.time_hour.view(), minute = m.time_minute.view();
  return is_digits(hour) && is_digits(minute) && hour <= "23" && minute <= "59";
}

IcsCalendar::IcsCalendar() {
  namespace chr = std::chrono;
  const chr::sys_days first = chr::year{first_year} / 1 / 1;
  const chr::sys_days end = chr::year{agenda_last_year + 1} / 1 / 1;
  days = agenda_days(first, static_cast<int>((end - first).count()));
  for (std::size_t i = 0; i < days.size(); ++i)
    if (days[i].day.date_month == "01" && days[i].day.date_day == "01") year_starts_.push_back(i);
  year_starts_.push_back(days.size());
}

std::size_t IcsCalendar::first_of_year(int year) const {
  return year_starts_[static_cast<std::size_t>(year - first_year)];
}

IcsRecurrence ics_recurrence(const MemletRecord& m, const IcsCalendar& calendar, int until_year, Century century) {
  IcsRecurrence r;
  const bool any_year = m.date_year == "^^";
  int last_year = agenda_last_year;
  std::size_t from = calendar.first_of_year(first_year_of(century));
  if (!any_year) {
    // A given year YY is 19YY or 20YY by the century: the days of that
    // year only.
    if (!memlet_year_accepted(century, m.date_year.view())) return r;
    const int year = full_year(century, number(m.date_year.view()));
    from = calendar.first_of_year(year);
    last_year = year;
  } else if (until_year != 0) {
    last_year = std::min(until_year, agenda_last_year);
  }
  const std::size_t to = calendar.first_of_year(last_year + 1);
  // Without an end, one day is enough: a wildcard year that falls on a day
  // falls on it again in later years.
  const bool ends = !any_year || until_year != 0;
  std::size_t count = 0;
  for (std::size_t i = from; i < to; ++i) {
    const AgendaDay& d = calendar.days[i];
    if (!memlet_falls_on_year(m, d.day, d.year, century)) continue;
    if (count++ == 0) r.first = d;
    if (count > 1 || !ends) break;
  }
  if (count == 0) return r;
  r.single = ends && count == 1;
  if (r.single) return r;
  r.rrule = rule_of(m);
  if (ends) {
    char until[32];
    std::snprintf(until, sizeof until, ";UNTIL=%04d1231%s", any_year ? until_year : last_year,
                  has_ics_time(m) ? "T235959" : "");
    r.rrule += until;
  }
  return r;
}

std::string ics_dtstart(const MemletRecord& m, const AgendaDay& first) {
  if (!has_ics_time(m)) return "DTSTART;VALUE=DATE:" + yyyymmdd(first);
  return "DTSTART:" + yyyymmdd(first) + "T" + m.time_hour.str() + m.time_minute.str() + "00";
}

std::string ics_escape_text(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case ';': out += "\\;"; break;
      case ',': out += "\\,"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

std::string ics_fold(std::string_view line) {
  std::string out;
  std::size_t used = 0;  // octets on the current physical line
  for (std::size_t i = 0; i < line.size();) {
    // One UTF-8 character: its lead byte and the continuation bytes after it.
    std::size_t n = 1;
    while (i + n < line.size() && (static_cast<unsigned char>(line[i + n]) & 0xC0) == 0x80) ++n;
    if (used + n > 75) {
      out += "\r\n ";
      used = 1;
    }
    out.append(line.substr(i, n));
    used += n;
    i += n;
  }
  return out + "\r\n";
}

std::optional<std::string> ics_event(const MemletRecord& m, const IcsCalendar& calendar,
                                     std::string_view uid_name, std::string_view dtstamp, int until_year,
                                     Century century) {
  // The UID is made of the number: only six digits may go into it.
  if (!has_ics_number(m)) return std::nullopt;
  const IcsRecurrence r = ics_recurrence(m, calendar, until_year, century);
  if (!r.first) return std::nullopt;

  // The description's eight lines of 50, trailing blanks and empty last
  // lines dropped.
  const std::size_t length = static_cast<std::size_t>(stored_description_length(m));
  const std::string_view description(m.description.data(), length);
  std::string lines[description_line_count];
  int last_line = 0;
  for (std::size_t k = 0; k < description_line_count; ++k) {
    const std::string_view line = trim_right(description_line(description, k));
    lines[k] = std::string(line);
    if (!line.empty()) last_line = static_cast<int>(k) + 1;
  }
  // Each line is turned into UTF-8 on its own: code page 437 gives a
  // glyph to the line-feed byte.
  std::string whole, summary;
  for (int k = 0; k < last_line; ++k) {
    const std::string text = ics_escape_text(cp437_to_utf8(lines[k]));
    if (k > 0) whole += "\\n";
    whole += text;
    if (summary.empty()) summary = text;  // the first line with text
  }

  std::string uid;
  static constexpr char hex[] = "0123456789ABCDEF";
  for (char c : uid_name) {
    const auto u = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
        c == '_') {
      uid += c;
    } else {
      uid += '%';
      uid += hex[u >> 4];
      uid += hex[u & 15];
    }
  }

  std::string out = ics_fold("BEGIN:VEVENT");
  out += ics_fold("UID:" + m.memlet_number.str() + "-" + uid + "@gomemlet");
  out += ics_fold("DTSTAMP:" + std::string(dtstamp));
  out += ics_fold(ics_dtstart(m, *r.first));
  if (!r.single) out += ics_fold("RRULE:" + r.rrule);
  out += ics_fold("SUMMARY:" + summary);
  out += ics_fold("DESCRIPTION:" + whole);
  if (m.time_separator == ":" && !has_ics_time(m)) {
    // 24:00-24:59 (the listing's last time of a day) has no iCalendar form.
    out += ics_fold("X-GOMEMLET-TIME:" + ics_escape_text(cp437_to_utf8(m.time_hour.str() + ":" +
                                                                        m.time_minute.str())));
  }
  out += ics_fold("END:VEVENT");
  return out;
}

std::string ics_calendar_begin() {
  return ics_fold("BEGIN:VCALENDAR") + ics_fold("VERSION:2.0") +
         ics_fold("PRODID:-//GO-MEMLET//gomemlet-tool " + std::string(tool_version) + "//EN") + ics_fold("CALSCALE:GREGORIAN");
}

std::string ics_calendar_end() { return ics_fold("END:VCALENDAR"); }

}  // namespace gm::tool
