#pragma once
// The parts of an iCalendar file the import reads: each VEVENT with the
// properties that decide its memlets, the UTC offsets of each VTIMEZONE,
// and how many to-dos and journal entries it holds. Everything else
// (UID's neighbours DTSTAMP, SEQUENCE, LOCATION, alarms, X- properties
// other than the tool's own) is passed over.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tool/ics_unfold.h"

namespace gm::tool {

struct IcsProperty {
  std::string_view value;  // as written, escapes and all
  std::string_view tzid;   // the TZID parameter, or empty
  bool value_date = false; // VALUE=DATE
  long line = 0;           // where it starts; 0 when the event has none
  bool present() const { return line != 0; }
};

struct IcsEvent {
  long line = 0;       // its BEGIN:VEVENT
  bool ended = false;  // its END:VEVENT was read
  IcsProperty dtstart, dtend, duration, rrule, summary, description, uid, status, recurrence_id, gomemlet_time;
  IcsProperty exdate, rdate;  // the first of each
  IcsProperty second_rrule;   // a rule beside the first
  long bad_line = 0;          // the first line in it that cannot be read
};

// The lowest and highest offset from UTC (seconds east) of a time zone's
// observances.
struct IcsZoneOffsets {
  int lowest = 0;
  int highest = 0;
  bool any = false;
};

struct IcsFile {
  long calendars = 0;  // BEGIN:VCALENDAR lines
  std::vector<IcsEvent> events;
  long todos = 0;
  long journals = 0;
  std::map<std::string, IcsZoneOffsets, std::less<>> zones;  // by TZID
};

// Reads every content line; the views in the result point into the lines'
// file and into the reader, which must outlive it.
IcsFile read_ics(UnfoldedLines& lines);

// "+0100", "-0530" or "+013045" as seconds east of UTC.
bool parse_utc_offset(std::string_view value, int& seconds);

}  // namespace gm::tool
