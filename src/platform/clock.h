#pragma once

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

}  // namespace gm
