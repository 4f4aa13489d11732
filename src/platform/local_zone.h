#pragma once
// The local time zone (TZ, through the C library), replaceable in tests:
// how far local time is ahead of UTC at a moment.
namespace gm {

class LocalZone {
 public:
  virtual ~LocalZone() = default;
  // Seconds east of UTC at the moment utc_seconds (seconds since 1970, UTC).
  virtual long utc_offset(long long utc_seconds) = 0;
};

class SystemLocalZone : public LocalZone {
 public:
  SystemLocalZone();
  long utc_offset(long long utc_seconds) override;
};

}  // namespace gm
