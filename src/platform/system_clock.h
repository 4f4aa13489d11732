#pragma once
#include "platform/clock.h"

namespace gm {

// The real-time clock and the local time zone. A wait sleeps in the kernel
// on a timer of the real-time clock that a setting of the clock (or a
// resume from suspend) cancels.
class SystemClock : public WatchClock {
 public:
  SystemClock() = default;
  ~SystemClock() override;
  SystemClock(const SystemClock&) = delete;
  SystemClock& operator=(const SystemClock&) = delete;

  CalendarDate today() override;
  std::chrono::sys_seconds now() override;
  std::chrono::seconds utc_offset(std::chrono::sys_seconds at) override;
  Woken wait_until(std::chrono::sys_seconds until, std::span<WaitFor> fds) override;

 private:
  int timer_ = -1;  // made at the first wait
};

}  // namespace gm
