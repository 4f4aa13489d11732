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

using IcsZones = std::map<std::string, IcsZoneOffsets, std::less<>>;  // by TZID

// Reads the file's components in order, one event at a time; what else it
// meets on the way (time zones, to-dos, journal entries) is taken in.
class IcsReader {
 public:
  explicit IcsReader(UnfoldedLines& lines) : lines_(lines) {}

  // The next VEVENT, read to its END:VEVENT, or to where its calendar or
  // the file ends (it is then not ended). False when there is none. The
  // views in the event stay valid until the next call.
  bool next_event(IcsEvent& event);

  long calendars() const { return calendars_; }  // BEGIN:VCALENDAR lines
  long todos() const { return todos_; }
  long journals() const { return journals_; }
  // The time zones read so far.
  const IcsZones& zones() const { return zones_; }

 private:
  void begin(std::string_view component, long line, IcsEvent& event);
  // True when the END closed the event.
  bool end(std::string_view component, IcsEvent& event);
  void zone_property(const struct ParsedLine& p);
  void keep(IcsProperty& property, const struct ParsedLine& p, long line);

  UnfoldedLines& lines_;
  // The components open around the current line, outermost first.
  std::vector<std::string> open_;
  bool in_event_ = false;
  std::string zone_id_;  // the TZID of the VTIMEZONE being read
  IcsZoneOffsets zone_;
  long calendars_ = 0, todos_ = 0, journals_ = 0;
  IcsZones zones_;
};

// "+0100", "-0530" or "+013045" as seconds east of UTC.
bool parse_utc_offset(std::string_view value, int& seconds);

}  // namespace gm::tool
