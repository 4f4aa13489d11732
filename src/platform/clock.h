#pragma once
#include <chrono>
#include <span>

namespace gm {

struct CalendarDate {
  int year = 0;  // four digits, e.g. 1987
  int month = 0;
  int day = 0;
};

// The system date, replaceable in tests.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual CalendarDate today() = 0;
};

// A descriptor to wait on, and whether the wait found it readable.
struct WaitFor {
  int fd = -1;
  bool ready = false;
};

// The clock of a watcher that sleeps between the moments it has to act:
// the time now by the real-time clock, the local time of a moment, and a
// wait for a moment or a descriptor. A test clock answers all of them
// without real time passing.
class WatchClock : public Clock {
 public:
  enum class Woken {
    time,       // the moment came (or had already come)
    ready,      // a descriptor can be read; its `ready` says which
    clock_set,  // the clock was set, or the system resumed from a suspend
  };

  // The local date of now().
  CalendarDate today() override;
  virtual std::chrono::sys_seconds now() = 0;
  // How far local time is ahead of UTC at the moment (daylight saving
  // time included).
  virtual std::chrono::seconds utc_offset(std::chrono::sys_seconds at) = 0;
  // Sleeps until `until` or until one of `fds` can be read, whichever comes
  // first; a moment already past ends it at once. A change of the clock
  // ends it too, so that the caller can look again at what is due.
  virtual Woken wait_until(std::chrono::sys_seconds until, std::span<WaitFor> fds) = 0;
};

// The local date and time that the clock shows at the moment.
std::chrono::local_seconds local_time_at(WatchClock& clock, std::chrono::sys_seconds at);
// The first moment at which the local clock shows `local`: in a
// daylight-saving overlap its first occurrence; inside a gap, which the
// clock never shows, the first moment after the gap.
std::chrono::sys_seconds first_moment_at(WatchClock& clock, std::chrono::local_seconds local);

}  // namespace gm
