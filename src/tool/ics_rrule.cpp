/*
 * Reads an RRULE value into a RecurrenceRule, or refuses it with a reason for people in why. The
 * value is put in upper case and split at its semicolons, and each part is checked against what a
 * memlet can express; comma lists go item by item through for_each_item. The first part refused
 * ends the reading, so the rule may be half filled then and is of use only after a true return.
 */
#include "tool/ics_rrule.h"

#include <array>
#include <charconv>

namespace gm::tool {
namespace {

constexpr std::array<std::string_view, 7> rfc_weekdays = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return out;
}

// A whole number with an optional sign, and nothing else.
bool whole_number(std::string_view s, int& n) {
  // from_chars reads a minus sign itself but refuses a plus, so the plus is dropped first.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // The end check refuses trailing characters, as in "12X"; a number too large for an int shows in
  // ec.
  return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

// 1 for MO to 7 for SU, 0 for anything else; the text must already be in upper case.
int weekday_of(std::string_view two) {
  for (std::size_t i = 0; i < rfc_weekdays.size(); ++i)
    if (two == rfc_weekdays[i]) return static_cast<int>(i) + 1;
  return 0;
}

// Hands each piece between commas to the callback and stops at the first false. An empty list
// still gives one empty item, so "BYMONTH=" is refused by the callback instead of passing as a
// list of none.
template <typename Each>
bool for_each_item(std::string_view list, Each each) {
  for (;;) {
    const std::size_t comma = list.find(',');
    if (!each(list.substr(0, comma))) return false;
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

// The numbers of a BYMONTH or BYMONTHDAY list, each from 1 to highest.
bool number_list(std::string_view part, std::string_view list, int highest, const char* what,
                 std::vector<int>& out, std::string& why) {
  return for_each_item(list, [&](std::string_view item) {
    int n = 0;
    // The comma operator sets the reason and then returns false; the other refusals here do the
    // same.
    if (!whole_number(item, n)) return why = std::string(part) + " cannot be read", false;
    // Tested before the range, so that -1 gets this reason and not the one for a number out of
    // range.
    if (n < 0)
      return why = std::string(part) + " counts from the end of the month, and a memlet's day counts from its start",
             false;
    if (n == 0 || n > highest) return why = std::string(part) + " is not " + what, false;
    out.push_back(n);
    return true;
  });
}

// The last two letters of an item are the weekday and what stands before them is the count: "2TU"
// gives n 2 and weekday 2, while a plain "MO" leaves n as ByDay starts it.
bool day_list(std::string_view part, std::string_view list, std::vector<ByDay>& out, std::string& why) {
  return for_each_item(list, [&](std::string_view item) {
    ByDay d;
    if (item.size() < 2 || (d.weekday = weekday_of(item.substr(item.size() - 2))) == 0)
      return why = std::string(part) + " cannot be read", false;
    const std::string_view count = item.substr(0, item.size() - 2);
    if (!count.empty()) {
      // A count is read from -53 to 53 without 0; the negative ones among these then get a reason
      // of their own.
      if (!whole_number(count, d.n) || d.n == 0 || d.n > 53 || d.n < -53) return why = std::string(part) + " cannot be read", false;
      if (d.n < 0)
        return why = std::string(part) + " counts from the end of the month, and a memlet's week counts from its start",
               false;
    }
    out.push_back(d);
    return true;
  });
}

}  // namespace

std::string_view rfc_weekday_name(int weekday) {
  return weekday >= 1 && weekday <= 7 ? rfc_weekdays[static_cast<std::size_t>(weekday - 1)] : "";
}

// Looks only at the last character of the UNTIL part: true for "UNTIL=19991231T235959Z", false for
// "UNTIL=19991231" or a rule without UNTIL.
bool until_in_utc(std::string_view rrule) {
  const std::string text = upper(rrule);
  const std::size_t until = text.find("UNTIL=");
  if (until == std::string::npos) return false;
  const std::size_t end = text.find(';', until);
  // The part ends just before the next semicolon, or with the text when it comes last.
  const std::size_t last = (end == std::string::npos ? text.size() : end) - 1;
  return last > until && text[last] == 'Z';
}

bool parse_rrule(std::string_view value, RecurrenceRule& rule, std::string& why) {
  // The lists keep their room from one rule to the next.
  rule.frequency = Frequency::daily;
  rule.months.clear();
  rule.monthdays.clear();
  rule.days.clear();
  rule.has_until = false;
  rule.until_part.clear();
  // The views below point into this copy, so it has to live until the return; why and until_part
  // take copies of their own.
  const std::string text = upper(value);
  // FREQ has to stay first: the check after the loop tests bit 0 for it.
  static constexpr std::string_view known[] = {"FREQ", "INTERVAL", "UNTIL", "WKST", "BYMONTH", "BYMONTHDAY", "BYDAY"};
  unsigned seen = 0;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t semicolon = rest.find(';');
    const std::string_view item = rest.substr(0, semicolon);
    rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
    // Passes over a doubled or trailing semicolon.
    if (item.empty()) continue;
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) return why = "RRULE part " + std::string(item) + " cannot be read", false;
    const std::string_view name = item.substr(0, equals);
    const std::string_view v = item.substr(equals + 1);
    const auto part = [&] { return std::string(item); };
    // One bit for each known name, by its place in the table: BYDAY, at index 6, has 64. Other
    // names keep 0, so they never count as given twice and are refused further down.
    unsigned bit = 0;
    for (std::size_t k = 0; k < std::size(known); ++k)
      if (name == known[k]) bit = 1u << k;
    if ((seen & bit) != 0) return why = "RRULE gives " + std::string(name) + " twice", false;
    seen |= bit;

    if (name == "FREQ") {
      if (v == "DAILY") rule.frequency = Frequency::daily;
      else if (v == "WEEKLY") rule.frequency = Frequency::weekly;
      else if (v == "MONTHLY") rule.frequency = Frequency::monthly;
      else if (v == "YEARLY") rule.frequency = Frequency::yearly;
      else if (v == "HOURLY" || v == "MINUTELY" || v == "SECONDLY")
        return why = part() + " repeats within a day, and a memlet comes once on its day", false;
      else return why = part() + " is not a frequency", false;
    } else if (name == "INTERVAL") {
      int n = 0;
      if (!whole_number(v, n) || n < 1) return why = part() + " cannot be read", false;
      // An interval of 1 is what a rule without the part means, so it is accepted and not stored.
      if (n > 1) return why = part() + " has no memlet form", false;
    } else if (name == "UNTIL") {
      if (!parse_ics_time(v, rule.until)) return why = part() + " cannot be read", false;
      rule.has_until = true;
      // Keeps the whole part, name included and in upper case.
      rule.until_part = part();
    } else if (name == "WKST") {
      // The week's first day changes nothing when every week counts.
      if (weekday_of(v) == 0) return why = part() + " cannot be read", false;
    } else if (name == "BYMONTH") {
      if (!number_list(item, v, 12, "a month", rule.months, why)) return false;
    } else if (name == "BYMONTHDAY") {
      if (!number_list(item, v, 31, "a day of a month", rule.monthdays, why)) return false;
    } else if (name == "BYDAY") {
      if (!day_list(item, v, rule.days, why)) return false;
    } else if (name == "COUNT" || name == "BYSETPOS" || name == "BYWEEKNO" || name == "BYYEARDAY") {
      return why = part() + " has no memlet form", false;
    } else if (name == "BYHOUR" || name == "BYMINUTE" || name == "BYSECOND") {
      return why = part() + " gives times of the day, and a memlet has one", false;
    } else {
      return why = "RRULE part " + part() + " has no memlet form", false;
    }
  }
  // Without this check the daily frequency set at the start would pass for one the rule gave.
  if ((seen & 1u) == 0) return why = "RRULE has no FREQ", false;
  return true;
}

}  // namespace gm::tool
