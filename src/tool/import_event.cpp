/*
 * Turns one calendar event into memlet drafts, a description and a phrase for the report, or into
 * a refusal with a reason and a line. Parts that have no memlet form are screened out first; then
 * the start, the length, the clock time and the texts are worked out for both kinds of event.
 * After that the path splits: a single event gives a dated memlet for each of its days, a
 * recurring one a memlet for each form of its rule. The importer keeps its rule, forms and text
 * room between calls, so calls on one importer must not overlap.
 */
#include "tool/import_event.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp437.h"
#include "records/field_rules.h"
#include "tool/ics_content_line.h"
#include "tool/import_zone.h"

namespace gm::tool {
namespace {

namespace chr = std::chrono;

constexpr long long day_seconds = 86400;

// Returns false so that a caller can fill the refusal and leave in one statement. The reason is
// taken by value, so refusal.reason itself may be passed in, as import does for the texts and the
// rule.
bool refuse(Refusal& r, long line, std::string reason) {
  r.reason = std::move(reason);
  r.line = line;
  return false;
}

int year_of(chr::sys_days d) { return static_cast<int>(chr::year_month_day{d}.year()); }

std::string mmddyy(chr::sys_days d) {
  const chr::year_month_day ymd{d};
  char text[8] = {0, 0, '/', 0, 0, '/', 0, 0};
  put_two_digits(text, static_cast<int>(static_cast<unsigned>(ymd.month())));
  put_two_digits(text + 3, static_cast<int>(static_cast<unsigned>(ymd.day())));
  // The remainder takes the sign of the year, so 100 is added and the remainder taken again to
  // stay within 0 to 99: a year of -1 gives 99.
  put_two_digits(text + 6, (static_cast<int>(ymd.year()) % 100 + 100) % 100);
  return std::string(text, sizeof text);
}

std::string hhmm(const IcsTime& t) {
  char text[8];
  put_two_digits(text, t.hour());
  text[2] = ':';
  put_two_digits(text + 3, t.minute());
  // Ends the text, which is returned as a C string; the two places after it stay unset.
  text[5] = '\0';
  return text;
}

std::string century_words(Century c) {
  return "the memlet file holds the years " + std::to_string(first_year_of(c)) + " to " +
         std::to_string(last_year_of(c));
}

// A one-time memlet on the day, when the file's century holds its year.
bool one_day(chr::sys_days day, const Field<5>& time, Century century, std::vector<MemletDraft>& memlets,
             const char* what, Refusal& refusal, long line) {
  const chr::year_month_day ymd{day};
  const int year = static_cast<int>(ymd.year());
  // The draft keeps two digits of the year, and 1987 and 2087 both give 87, so a year outside the
  // century has to be stopped here.
  if (!century_holds(century, year))
    return refuse(refusal, line, std::string(what) + " is in " + std::to_string(year) + ", and " + century_words(century));
  MemletDraft m;
  m.time = time;
  m.form.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  m.form.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  m.year_digits = year % 100;
  memlets.push_back(m);
  return true;
}

bool read_time(const IcsProperty& p, const char* name, IcsTime& t, Refusal& refusal) {
  // A property flagged value_date may not carry a time; without the flag a date and a date-time
  // both pass.
  if (parse_ics_time(p.value, t) && !(p.value_date && t.has_time)) return true;
  return refuse(refusal, p.line, std::string(name) + ":" + std::string(p.value) + " is not a date or a date-time");
}

// X-GOMEMLET-TIME, which the ics command writes for 24:00 to 24:59: a
// time as the memlet file holds it.
bool gomemlet_time(const IcsProperty& p, Field<5>& time, Refusal& refusal) {
  const std::string t = utf8_to_cp437(unescape_text(p.value));
  // The size is tested first, which keeps the read at 2 and both substr calls inside the text. It
  // is counted after unescaping and conversion, on the characters that would be stored.
  if (t.size() != 5 || t[2] != ':' || !time_part_accepted(std::string_view(t).substr(0, 2), hour_below) ||
      !time_part_accepted(std::string_view(t).substr(3, 2), minute_below))
    return refuse(refusal, p.line, "X-GOMEMLET-TIME:" + std::string(p.value) + " is not a time a memlet holds");
  time.assign(t);
  return true;
}

// How long the event lasts: whole days for an all-day event, else seconds.
bool length_of(const IcsEvent& e, const IcsTime& start, long long& length, Refusal& refusal) {
  // This stands when the event has neither DTEND nor DURATION. When it has both, DTEND decides and
  // DURATION is not read.
  length = start.has_time ? 0 : day_seconds;
  if (e.dtend.present()) {
    IcsTime end;
    if (!read_time(e.dtend, "DTEND", end, refusal)) return false;
    length = end.clock_seconds() - start.clock_seconds();
  } else if (e.duration.present() && !parse_ics_duration(e.duration.value, length)) {
    return refuse(refusal, e.duration.line, "DURATION:" + std::string(e.duration.value) + " cannot be read");
  }
  return true;
}

// The year a rule's UNTIL ends it with: dtstart's, when UNTIL lies on or
// after the rule's last day of that year and before its next day after it.
bool until_year(const IcsEvent& e, const RecurrenceRule& rule, const std::vector<MemletForm>& forms,
                const IcsTime& start, const IcsZones& zones, LocalZone& zone, int& year, Refusal& refusal) {
  // Take a Monday rule at 09:00 that starts in 1987: its last day of the year is 12/28/87 and its
  // next one 01/04/88. An UNTIL from 09:00 on the first up to just before 09:00 on the second ends
  // the rule with 1987, since the same occurrences remain. UNTIL comes as a range, from earliest
  // to latest, and the whole range has to lie in that gap.
  const YearEnd end = year_end(forms, start.date);
  const ClockRange until = until_in_event_zone(rule.until, start, e.dtstart.tzid, zones, zone);
  auto moment = [&](chr::sys_days d) {
    return static_cast<long long>(d.time_since_epoch().count()) * day_seconds + start.seconds;
  };
  year = year_of(start.date);
  const std::string& part = rule.until_part;
  // A day that year_end did not find drops its test: with no last_in_year nothing is too early,
  // with no first_after nothing is too late.
  const bool before_last = end.last_in_year && until.earliest < moment(*end.last_in_year);
  const bool after_next = end.first_after && until.latest >= moment(*end.first_after);
  if (!before_last && !after_next) return true;
  // The range touches a wrong side by now. It is called too early or too late only if all of it
  // lies there; one that straddles an edge is undecided and gets the last message.
  const bool all_before = end.last_in_year && until.latest < moment(*end.last_in_year);
  const bool all_after = end.first_after && until.earliest >= moment(*end.first_after);
  if (all_before)
    return refuse(refusal, e.rrule.line, part + " ends the rule before its last day of " + std::to_string(year) + " (" +
                                             mmddyy(*end.last_in_year) + "), and a memlet recurs for a whole year");
  if (all_after)
    return refuse(refusal, e.rrule.line, part + " ends the rule after " + std::to_string(year) + " (it falls on " +
                                             mmddyy(*end.first_after) + "), and a memlet recurs in one year or every year");
  return refuse(refusal, e.rrule.line, part + " in UTC cannot be placed in the time of " + std::string(e.dtstart.tzid) +
                                           " closely enough to tell whether it ends the rule with " + std::to_string(year));
}

}  // namespace

// On false, out may hold drafts already, such as the first days of an event that runs past the
// century, so the result must be looked at before out is used.
bool EventImporter::import(const IcsEvent& e, const IcsZones& zones, EventMemlets& out, Refusal& refusal) {
  const Century century = century_;
  LocalZone& zone = zone_;
  out.memlets.clear();
  out.what.clear();
  // Comes before the tests for properties: an event cut off by the end of the file may lack its
  // DTSTART for that reason alone, and would otherwise be refused with a misleading one.
  if (!e.ended) return refuse(refusal, e.line, "the file ends inside the event (no END:VEVENT)");
  if (e.bad_line != 0) return refuse(refusal, e.bad_line, "the line cannot be read as NAME:VALUE");
  if (!e.dtstart.present()) return refuse(refusal, e.line, "the event has no DTSTART");
  if (e.second_rrule.present()) return refuse(refusal, e.second_rrule.line, "a second RRULE has no memlet form");
  if (e.exdate.present())
    return refuse(refusal, e.exdate.line, "EXDATE takes days out of the rule, and a memlet has no exceptions");
  if (e.rdate.present()) return refuse(refusal, e.rdate.line, "RDATE adds days beside the rule, and has no memlet form");

  IcsTime start;
  if (!read_time(e.dtstart, "DTSTART", start, refusal)) return false;
  const bool recurring = e.rrule.present();
  long long length = 0;
  if (!length_of(e, start, length, refusal)) return false;

  // The time: as written on the wall clock, or moved from UTC to the local one.
  Field<5> time;
  // Stays equal to start unless start is in UTC, so a time given with a TZID keeps the clock
  // reading of its own zone. For a date without X-GOMEMLET-TIME, time is left as it was made.
  IcsTime local = start;
  std::string from_utc;
  if (e.gomemlet_time.present()) {
    if (start.has_time)
      return refuse(refusal, e.gomemlet_time.line, "X-GOMEMLET-TIME goes with a DTSTART that is a date");
    if (!gomemlet_time(e.gomemlet_time, time, refusal)) return false;
  } else if (start.has_time) {
    if (start.utc) {
      local = utc_to_local(start, zone);
      long first = 0, other = 0;
      // A memlet has one clock time for all its days: 14:00 UTC is 09:00 at five hours behind, but
      // 10:00 at four. This test also has to precede the next one, whose message uses first.
      if (recurring && !steady_offset(zone, start, first, other))
        return refuse(refusal, e.dtstart.line, "DTSTART is in UTC, and the local zone goes from " + offset_text(first) +
                                                   " to " + offset_text(other) +
                                                   " within the year: the local time would move across the occurrences");
      // At five hours behind, 02:00 UTC on a Tuesday is 21:00 on Monday, and a rule with BYDAY=TU
      // would then name the wrong day.
      if (recurring && local.date != start.date)
        return refuse(refusal, e.dtstart.line, "DTSTART " + hhmm(start) + " UTC falls on another day in the local zone (" +
                                                   offset_text(first) + "): the rule's days would move");
      from_utc = " at " + hhmm(local) + ", from " + hhmm(start) + " UTC";
    }
    time.assign(hhmm(local));
  }

  long text_line = 0;
  if (!import_description(e, out.description, refusal.reason, text_line, text_))
    return refuse(refusal, text_line, refusal.reason);

  if (!recurring) {
    // An all-day event of several days is a memlet on each of them; a
    // timed one keeps its start.
    const long long days = start.has_time ? 1 : std::max(1LL, (length + day_seconds - 1) / day_seconds);
    // The length is rounded up to whole days and is at least one: 172800 seconds give 2, 90000
    // give (90000 + 86399) / 86400 = 2, and 0 gives 1. However long the event, the loop ends at
    // the first day outside the century.
    for (long long k = 0; k < days; ++k)
      if (!one_day(local.date + chr::days{k}, time, century, out.memlets, "the event", refusal, e.dtstart.line))
        return false;
    const chr::sys_days last = local.date + chr::days{days - 1};
    // The second wording needs no from_utc: more than one day means a start without a time, for
    // which it is empty.
    out.what = days == 1 ? "on " + mmddyy(local.date) + from_utc
                         : "each day from " + mmddyy(local.date) + " to " + mmddyy(last);
    return true;
  }

  // Exactly one day passes, as an all-day event without an end has that length. A greater length
  // can only come from DTEND or DURATION, so one of the two lines is there to report.
  if (length > day_seconds)
    return refuse(refusal, e.dtend.present() ? e.dtend.line : e.duration.line,
                  "the event recurs and lasts more than a day, and a memlet comes on one day");
  RecurrenceRule& rule = rule_;
  std::vector<MemletForm>& forms = forms_;
  if (!parse_rrule(e.rrule.value, rule, refusal.reason)) return refuse(refusal, e.rrule.line, refusal.reason);
  // Must run before rule_forms: a bare FREQ=WEEKLY would otherwise give a form with no weekday and
  // no date.
  take_dtstart_parts(rule, local.date);
  if (!rule_forms(rule, forms, refusal.reason)) return refuse(refusal, e.rrule.line, refusal.reason);
  // Stays -1 without an UNTIL, which leaves the year of each form free.
  int year = -1;
  if (rule.has_until) {
    if (!until_year(e, rule, forms, start, zones, zone, year, refusal)) return false;
    if (!century_holds(century, year))
      return refuse(refusal, e.rrule.line, "the rule ends with " + std::to_string(year) + ", and " + century_words(century));
  }
  for (const MemletForm& f : forms) out.memlets.push_back(MemletDraft{time, f, year < 0 ? -1 : year % 100});
  append_rule_words(out.what, rule);
  if (year >= 0) out.what += " in " + std::to_string(year);
  out.what += from_utc;
  // DTSTART is the first occurrence even off its rule: a one-time memlet more.
  if (!forms_fall_on(forms, local.date)) {
    // A DTSTART on a Wednesday with BYDAY=MO gives the Monday form and a memlet for that
    // Wednesday. This can still refuse: without an UNTIL, the year of DTSTART has not been held
    // against the century before.
    if (!one_day(local.date, time, century, out.memlets, "DTSTART, off its rule,", refusal, e.dtstart.line)) return false;
    out.what += ", and once on " + mmddyy(local.date);
  }
  return true;
}

}  // namespace gm::tool
