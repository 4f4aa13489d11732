#include "platform/local_zone.h"

#include <chrono>
#include <ctime>

namespace gm {

SystemLocalZone::SystemLocalZone() { tzset(); }

long SystemLocalZone::utc_offset(long long utc_seconds) {
  const std::time_t t = static_cast<std::time_t>(utc_seconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return 0;
  // The local wall clock read back as if it were UTC, less the moment.
  namespace chr = std::chrono;
  const chr::sys_days day{chr::year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
  const long long wall = static_cast<long long>(day.time_since_epoch().count()) * 86400 + local.tm_hour * 3600 +
                         local.tm_min * 60 + local.tm_sec;
  return static_cast<long>(wall - utc_seconds);
}

}  // namespace gm
