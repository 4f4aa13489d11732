#pragma once
// What notify announces, and when: each memlet once on each day it falls
// on, at its due moment; what the clock skipped (set forward, a suspend)
// once, marked late; nothing twice when the clock goes back.
#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/clock.h"
#include "tool/notify_schedule.h"

namespace gm::tool {

struct Announcement {
  std::string date;    // YYYY-MM-DD of the memlet's day and time
  std::string time;    // HH:MM, or "--:--" for an untimed memlet
  std::string number;  // six digits
  std::string text;    // the first description line, UTF-8, trailing blanks dropped
  bool late = false;   // announced after its minute had passed
};

class Notifier {
 public:
  // catch_up: the first look also announces what fell due earlier today.
  Notifier(const NotifyTiming& timing, bool catch_up, WatchClock& clock);

  // The memlets as read now: stored records in key order, the control
  // record left out. Takes effect at the next look.
  void take_memlets(std::vector<std::string> memlets, const YearRule& rule);

  // A look at the clock: everything that fell due since the last look, at
  // its moment (late when its minute had passed), and a new or changed
  // memlet whose time is still to come, at once (an untimed one counts as
  // to come all its day). The first look sets where the watch starts:
  // what fell due before it is not announced, except untimed memlets of
  // today and, with catch_up, the rest of today's.
  std::vector<Announcement> look(std::chrono::sys_seconds now);

  // When to look next: the first due moment after the last look, or the
  // next local midnight when that comes first.
  std::chrono::sys_seconds next_look() const { return next_; }

  // A clock set forward further than this announces the memlets of the
  // last days only.
  static constexpr std::chrono::days max_catch_up{31};

 private:
  using Key = std::uint64_t;  // memlet number and day
  Key key_of(const Occurrence& o) const;
  void cover(std::chrono::sys_days first, std::chrono::sys_days last);
  Announcement announcement(const Occurrence& o, bool late) const;
  std::chrono::sys_days local_day(std::chrono::sys_seconds at);

  NotifyTiming timing_;
  bool catch_up_;
  WatchClock& clock_;
  std::vector<std::string> memlets_;
  std::vector<std::size_t> hashes_;  // of each memlet's record
  YearRule rule_;
  // The occurrences of the days from covered_first_ to covered_last_.
  std::vector<Occurrence> occurrences_;
  std::chrono::sys_days covered_first_{}, covered_last_{};
  bool covered_ = false;

  // Each occurrence that was announced, or let pass, with the hash of the
  // memlet it was then: a changed memlet reads as not yet decided.
  struct Decision {
    std::size_t hash;
    std::chrono::sys_days day;
  };
  std::unordered_map<Key, Decision> decided_;
  bool looked_ = false;
  std::chrono::sys_seconds last_{};     // everything due by then is decided
  std::chrono::sys_seconds highest_{};  // the latest look, whatever the clock did since
  // Decisions for days before this were dropped; a day before it whose
  // moments lie before highest_ was decided.
  std::chrono::sys_days forgotten_before_{};
  std::chrono::sys_seconds next_{};
};

}  // namespace gm::tool
