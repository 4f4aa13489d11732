/*
 * Turns calendar dates into the AgendaDay form with the help of std::chrono, and reads ISO date
 * text into a date. agenda_days builds a run of consecutive days by calling agenda_day for each,
 * while parse_iso_date stands apart and yields the kind of date the other two take. No state is
 * kept between calls.
 */
#include "tool/agenda_days.h"

#include "records/memlet_record.h"

namespace gm::tool {

namespace chr = std::chrono;

AgendaDay agenda_day(chr::sys_days date) {
  const chr::year_month_day ymd{date};
  const chr::weekday weekday{date};
  const int year = static_cast<int>(ymd.year());
  const int month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  const int day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  AgendaDay out;
  out.year = year;
  out.date = date;
  out.day.weekday_name.assign(weekday_names[weekday.iso_encoding() - 1]);
  // Days 1 to 7 give '1' and 29 to 31 give '5'; day 25 gives 24 / 7 = 3, so '4'.
  out.day.week_of_month = static_cast<char>('1' + (day - 1) / 7);
  put_two_digits(out.day.date_month.data(), month);
  put_two_digits(out.day.date_day.data(), day);
  // The second remainder keeps a negative year within 0 to 99: -1 becomes 99.
  put_two_digits(out.day.date_year.data(), ((year % 100) + 100) % 100);
  out.day.has_entries = 'N';
  return out;
}

std::vector<AgendaDay> agenda_days(chr::sys_days first, int count) {
  std::vector<AgendaDay> out;
  // A negative count must not reach the cast, where it would become a huge size; it yields an
  // empty list.
  out.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
  for (int i = 0; i < count; ++i) out.push_back(agenda_day(first + chr::days{i}));
  return out;
}

std::optional<chr::sys_days> parse_iso_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  const std::size_t from[3] = {0, 5, 8}, length[3] = {4, 2, 2};
  for (int p = 0; p < 3; ++p) {
    for (std::size_t i = from[p]; i < from[p] + length[p]; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      parts[p] = parts[p] * 10 + (text[i] - '0');
    }
  }
  const chr::year_month_day ymd{chr::year{parts[0]}, chr::month{static_cast<unsigned>(parts[1])},
                                chr::day{static_cast<unsigned>(parts[2])}};
  // Digits alone would let 2023-02-30 through, and the conversion below would carry it into March.
  if (!ymd.ok()) return std::nullopt;
  return chr::sys_days{ymd};
}

}  // namespace gm::tool
