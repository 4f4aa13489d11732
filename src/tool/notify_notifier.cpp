#include "tool/notify_notifier.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>

#include "platform/cp437.h"
#include "records/field.h"

namespace gm::tool {

namespace chr = std::chrono;

namespace {

// Days around the moments looked at: a memlet falling on a day is due as
// early as --before takes it (one day) and as late as 24:59.
constexpr chr::days margin{2};

std::string iso_date(chr::local_seconds at) {
  const chr::year_month_day ymd{chr::floor<chr::days>(at)};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return text;
}

}  // namespace

Notifier::Notifier(const NotifyTiming& timing, bool catch_up, WatchClock& clock)
    : timing_(timing), catch_up_(catch_up), clock_(clock) {}

void Notifier::take_memlets(std::vector<std::string> memlets, const YearRule& rule) {
  memlets_ = std::move(memlets);
  hashes_.clear();
  for (const std::string& r : memlets_) hashes_.push_back(std::hash<std::string>{}(r));
  rule_ = rule;
  covered_ = false;
}

Notifier::Key Notifier::key_of(const Occurrence& o) const {
  const std::string& r = memlets_[o.memlet];
  Key number = 0;
  for (std::size_t i = 0; i < 6 && i < r.size(); ++i) number = number * 10 + static_cast<unsigned char>(r[i] - '0');
  return (number << 32) | static_cast<std::uint32_t>(o.day.time_since_epoch().count());
}

chr::sys_days Notifier::local_day(chr::sys_seconds at) {
  return chr::sys_days{chr::floor<chr::days>(local_time_at(clock_, at)).time_since_epoch()};
}

void Notifier::cover(chr::sys_days first, chr::sys_days last) {
  if (covered_ && first >= covered_first_ && last <= covered_last_) return;
  occurrences_ = occurrences_between(memlets_, rule_, timing_, clock_, first, last);
  covered_first_ = first;
  covered_last_ = last;
  covered_ = true;
}

Announcement Notifier::announcement(const Occurrence& o, bool late) const {
  const std::string& r = memlets_[o.memlet];
  Announcement a;
  a.date = iso_date(o.when);
  if (o.timed) {
    const chr::hh_mm_ss clock{o.when - chr::floor<chr::days>(o.when)};
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()));
    a.time = text;
  } else {
    a.time = "--:--";
  }
  a.number = r.substr(0, 6);
  std::string_view line = std::string_view(r).substr(std::min(r.size(), MemletRecord::fixed_length), 50);
  line = trim_right(line);
  a.text = cp437_to_utf8(line);
  a.late = late;
  return a;
}

std::vector<Announcement> Notifier::look(chr::sys_seconds now) {
  if (!looked_) last_ = highest_ = now;
  // After the clock went back, what comes again was decided already; after
  // it went far forward, only the last days are looked back on.
  if (now - last_ > max_catch_up) last_ = now - max_catch_up;
  const chr::sys_days today = local_day(now);
  cover(std::min(local_day(last_), today) - margin, today + margin);

  std::vector<Announcement> out;
  for (const Occurrence& o : occurrences_) {
    if (o.due > now) break;
    const Key k = key_of(o);
    const std::size_t hash = hashes_[o.memlet];
    const auto seen = decided_.find(k);
    if (seen != decided_.end() && seen->second.hash == hash) continue;
    const bool changed = seen != decided_.end();
    // To come still: its minute has not passed; an untimed one, its day.
    const bool to_come = o.timed ? now < o.due + chr::minutes{1} : o.day == today;
    if (!changed && o.due > last_) {
      out.push_back(announcement(o, now >= o.due + chr::minutes{1}));
    } else if (!changed && o.day < forgotten_before_ && o.due <= highest_) {
      continue;  // decided long ago, before the clock went back
    } else if (to_come) {
      out.push_back(announcement(o, false));
    } else if (!looked_ && catch_up_ && chr::floor<chr::days>(o.when) == chr::local_days{today.time_since_epoch()}) {
      out.push_back(announcement(o, true));
    }
    decided_[k] = Decision{hash, o.day};
  }
  looked_ = true;
  last_ = now;
  highest_ = std::max(highest_, now);

  // Decisions of days long past are dropped.
  const chr::sys_days keep_from = local_day(highest_) - margin - chr::days{1};
  if (keep_from > forgotten_before_) {
    forgotten_before_ = keep_from;
    std::erase_if(decided_, [&](const auto& entry) { return entry.second.day < keep_from; });
  }

  // The next look: the first due moment after now that is not decided, or
  // the next local midnight.
  next_ = first_moment_at(clock_, chr::local_seconds{(today + chr::days{1}).time_since_epoch()});
  const auto after = std::upper_bound(occurrences_.begin(), occurrences_.end(), now,
                                      [](chr::sys_seconds t, const Occurrence& o) { return t < o.due; });
  for (auto it = after; it != occurrences_.end() && it->due < next_; ++it) {
    const auto seen = decided_.find(key_of(*it));
    if (seen == decided_.end() || seen->second.hash != hashes_[it->memlet]) {
      next_ = it->due;
      break;
    }
  }
  return out;
}

}  // namespace gm::tool
