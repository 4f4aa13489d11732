/*
 * Turns the text of calendar dates, times and durations into day numbers and seconds, and clock
 * seconds back into a day and time. Both parsers return false on malformed text and may by then
 * have changed their output, so callers must test the result first.
 */
#include "tool/ics_values.h"

namespace gm::tool {
namespace {

namespace chr = std::chrono;

// The bounds check on each character lets callers pass offsets beyond the end of a short value.
bool digits(std::string_view s, std::size_t from, std::size_t n, int& value) {
  value = 0;
  for (std::size_t i = from; i < from + n; ++i) {
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

long long floor_div(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

IcsTime IcsTime::from_clock_seconds(long long s, bool utc) {
  IcsTime t;
  // Rounding down keeps the seconds in 0 to 86399 before 1970 too: -1 gives day -1 and 86399,
  // where plain division would give day 0 and -1.
  const long long days = floor_div(s, 86400);
  t.date = chr::sys_days{chr::days{days}};
  t.seconds = static_cast<int>(s - days * 86400);
  t.has_time = true;
  t.utc = utc;
  return t;
}

bool parse_ics_time(std::string_view v, IcsTime& out) {
  int y = 0, m = 0, d = 0;
  if (!digits(v, 0, 4, y) || !digits(v, 4, 2, m) || !digits(v, 6, 2, d)) return false;
  const chr::year_month_day ymd{chr::year{y}, chr::month{static_cast<unsigned>(m)}, chr::day{static_cast<unsigned>(d)}};
  if (!ymd.ok()) return false;
  out = IcsTime{};
  out.date = chr::sys_days{ymd};
  if (v.size() == 8) return true;
  int h = 0, mi = 0, s = 0;
  if (v.size() < 15 || v[8] != 'T' || !digits(v, 9, 2, h) || !digits(v, 11, 2, mi) || !digits(v, 13, 2, s))
    return false;
  if (v.size() == 16 && v[15] == 'Z') {
    out.utc = true;
  } else if (v.size() != 15) {
    return false;
  }
  // Second 60 passes in any minute, so 23:59:60 gives 86400.
  if (h > 23 || mi > 59 || s > 60) return false;
  out.has_time = true;
  out.seconds = h * 3600 + mi * 60 + s;
  return true;
}

bool parse_ics_duration(std::string_view v, long long& seconds) {
  std::size_t i = 0;
  long long sign = 1;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) sign = v[i++] == '-' ? -1 : 1;
  if (i >= v.size() || v[i++] != 'P') return false;
  bool in_time = false, any = false;
  seconds = 0;
  while (i < v.size()) {
    if (v[i] == 'T' && !in_time) {
      in_time = true;
      ++i;
      continue;
    }
    // At most nine digits are taken, so even weeks fit in the product; a tenth is read as the unit
    // and refused.
    long long n = 0;
    const std::size_t from = i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9' && i - from < 9) n = n * 10 + (v[i++] - '0');
    if (i == from || i >= v.size()) return false;
    const char unit = v[i++];
    if (!in_time && unit == 'W') n *= 7 * 86400;
    else if (!in_time && unit == 'D') n *= 86400;
    else if (in_time && unit == 'H') n *= 3600;
    else if (in_time && unit == 'M') n *= 60;
    else if (!(in_time && unit == 'S')) return false;
    // P1DT2H adds 86400 and 7200, giving 93600.
    seconds += n;
    any = true;
  }
  seconds *= sign;
  return any;
}

}  // namespace gm::tool
