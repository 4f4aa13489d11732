/*
 * Expands memlet records into dated occurrences. Each record is tried against each day of the
 * range, its time is read from the record's text, and the clock turns the resulting local time
 * into a moment. The list is sorted by that moment, which the notifier relies on to stop at the
 * first one still ahead and to search for the next.
 */
#include "tool/notify_schedule.h"

#include <algorithm>
#include <unordered_map>

#include "records/memlet_falls_on.h"

namespace gm::tool {

namespace chr = std::chrono;

bool YearRule::falls_on(const MemletRecord& memlet, const AgendaDay& day) const {
  return memlet_falls_on_year(memlet, day.day, day.year, century);
}

int memlet_minutes(std::string_view r) {
  auto digit = [&](std::size_t i) { return r.size() > i && r[i] >= '0' && r[i] <= '9'; };
  if (!digit(6) || !digit(7) || r[8] != ':' || !digit(9) || !digit(10)) return -1;
  const int hour = (r[6] - '0') * 10 + (r[7] - '0');
  const int minute = (r[9] - '0') * 10 + (r[10] - '0');
  // What the entry screens never store counts as no time: the memlet is
  // still announced, at the start of its day.
  if (hour > 24 || minute > 59) return -1;
  // 24:30 gives 1470, which added to midnight lands on 00:30 of the next day.
  return hour * 60 + minute;
}

std::vector<Occurrence> occurrences_between(const std::vector<std::string>& memlets, const YearRule& rule,
                                            const NotifyTiming& timing, WatchClock& clock, chr::sys_days first,
                                            chr::sys_days last) {
  std::vector<AgendaDay> days;
  // Both ends count; with first after last there are no days and the result is empty.
  for (chr::sys_days d = first; d <= last; d += chr::days{1}) days.push_back(agenda_day(d));
  // Many memlets share a local time: each is turned into a moment once.
  std::unordered_map<long long, chr::sys_seconds> moments;
  auto moment = [&](chr::local_seconds local) {
    const auto [at, added] = moments.try_emplace(local.time_since_epoch().count());
    if (added) at->second = first_moment_at(clock, local);
    return at->second;
  };
  std::vector<Occurrence> out;
  MemletRecord m;
  m.fill(' ');
  std::size_t used = MemletRecord::max_length;
  for (std::size_t i = 0; i < memlets.size(); ++i) {
    // A record too short is passed over but still counted by i, so o.memlet stays an index into
    // the caller's list.
    if (memlets[i].size() < MemletRecord::fixed_length) continue;
    used = m.load(memlets[i], used);
    const int minutes = memlet_minutes(memlets[i]);
    for (const AgendaDay& d : days) {
      if (!rule.falls_on(m, d)) continue;
      Occurrence o;
      o.day = d.date;
      o.memlet = static_cast<std::uint32_t>(i);
      o.timed = minutes >= 0;
      const chr::local_seconds midnight{chr::local_days{d.date.time_since_epoch()}};
      if (o.timed) {
        o.when = midnight + chr::minutes{minutes};
        // The lead is taken off in local time, before the conversion: 00:10 with 30 minutes ahead
        // is due at 23:40 the evening before, while o.day stays the day it falls on.
        o.due = moment(o.when - chr::minutes{timing.before_minutes});
      } else {
        o.when = midnight;
        o.due = moment(midnight + chr::minutes{timing.day_start_minutes});
      }
      out.push_back(o);
    }
  }
  std::sort(out.begin(), out.end(), [](const Occurrence& a, const Occurrence& b) {
    return a.due != b.due ? a.due < b.due : a.memlet != b.memlet ? a.memlet < b.memlet : a.day < b.day;
  });
  return out;
}

}  // namespace gm::tool
