#pragma once
#include "platform/clock.h"

namespace gm {

// Today's date by the local time zone.
class SystemClock : public Clock {
 public:
  CalendarDate today() override;
};

}  // namespace gm
