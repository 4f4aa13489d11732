#pragma once
// Time zones in the import. A memlet's time is a wall-clock time: a
// floating DATE-TIME, or one with a TZID, is taken as written; one in UTC
// is turned into the local zone's wall clock. An UNTIL in UTC is placed in
// the event's own zone: the local one, UTC itself, or the TZID's, whose
// VTIMEZONE gives the offsets it can have.
#include <string>
#include <string_view>

#include "platform/local_zone.h"
#include "tool/ics_calendar_reader.h"
#include "tool/ics_values.h"

namespace gm::tool {

// A UTC moment as the local wall clock.
IcsTime utc_to_local(const IcsTime& utc, LocalZone& zone);

// Whether the local zone keeps one offset for a year of daily occurrences
// from a UTC start; first and, when it does not, the other offset met.
bool steady_offset(LocalZone& zone, const IcsTime& utc_start, long& first, long& other);

// "UTC+02:00", "UTC-05:30".
std::string offset_text(long seconds);

// The earliest and latest wall-clock moment (clock seconds) an UNTIL can be
// in the event's own zone; equal unless the zone's offset is not known to
// the second (a TZID's, from its VTIMEZONE's range of offsets, or from
// -12:00 to +14:00 without one).
struct ClockRange {
  long long earliest = 0;
  long long latest = 0;
};
ClockRange until_in_event_zone(const IcsTime& until, const IcsTime& dtstart, std::string_view tzid,
                               const IcsZones& zones, LocalZone& zone);

}  // namespace gm::tool
