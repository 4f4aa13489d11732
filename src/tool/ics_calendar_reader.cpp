/*
 * Walks the unfolded lines once, with a stack of the open components deciding what each line
 * means. BEGIN pushes and END pops; a property goes to the event when it stands directly in it,
 * and to the zone offsets when the stack's second level is a VTIMEZONE. next_event returns at each
 * closed event and the next call goes on from there, so stack, counts and zones carry over. The
 * event holds views into the lines, so they are held from its BEGIN until that next call.
 */
#include "tool/ics_calendar_reader.h"

#include <algorithm>

#include "tool/ics_content_line.h"

namespace gm::tool {
namespace {

// The event's property that a name sets, or null for one it passes over.
// Most lines are told apart by the length of their name alone.
IcsProperty* slot(IcsEvent& e, std::string_view name) {
  auto is = [&](std::string_view upper_name, IcsProperty& p) { return name_is(name, upper_name) ? &p : nullptr; };
  switch (name.size()) {
    case 3: return is("UID", e.uid);
    case 5: {
      IcsProperty* p = is("DTEND", e.dtend);
      if (p == nullptr) p = is("RRULE", e.rrule);
      return p != nullptr ? p : is("RDATE", e.rdate);
    }
    case 6: {
      IcsProperty* p = is("STATUS", e.status);
      return p != nullptr ? p : is("EXDATE", e.exdate);
    }
    case 7: {
      IcsProperty* p = is("DTSTART", e.dtstart);
      return p != nullptr ? p : is("SUMMARY", e.summary);
    }
    case 8: return is("DURATION", e.duration);
    case 11: return is("DESCRIPTION", e.description);
    case 13: return is("RECURRENCE-ID", e.recurrence_id);
    case 15: return is("X-GOMEMLET-TIME", e.gomemlet_time);
    default: return nullptr;
  }
}

// ASCII letters only. The stack keeps names in this form because name_is folds just its first
// argument.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return out;
}

}  // namespace

bool parse_utc_offset(std::string_view v, int& seconds) {
  if ((v.size() != 5 && v.size() != 7) || (v[0] != '+' && v[0] != '-')) return false;
  int parts[3] = {0, 0, 0};
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (v[i] < '0' || v[i] > '9') return false;
    // Positions 1-2 are hours, 3-4 minutes, 5-6 seconds: "-0530" gives 5, 30 and 0, so -19800.
    parts[(i - 1) / 2] = parts[(i - 1) / 2] * 10 + (v[i] - '0');
  }
  seconds = (parts[0] * 3600 + parts[1] * 60 + parts[2]) * (v[0] == '-' ? -1 : 1);
  return true;
}

void IcsReader::keep(IcsProperty& property, const ParsedLine& p, long line) {
  property = IcsProperty{};
  property.line = line;
  property.value = p.value;
  if (p.parameters.empty()) return;
  if (const auto tzid = parameter(p, "TZID")) property.tzid = *tzid;
  if (const auto type = parameter(p, "VALUE")) property.value_date = name_is(*type, "DATE");
}

void IcsReader::begin(std::string_view name, long line, IcsEvent& event) {
  std::string component = upper(name);
  // Taken before the push below, so only an event or zone directly inside a calendar counts as
  // one.
  const bool top = open_.size() == 1 && open_[0] == "VCALENDAR";
  if (open_.empty() && component == "VCALENDAR") ++calendars_;
  if (top && component == "VEVENT") {
    event = IcsEvent{};
    event.line = line;
    in_event_ = true;
    lines_.hold();  // the event's lines stay until it has been used
  }
  if (top && component == "VTIMEZONE") {
    zone_id_.clear();
    zone_ = IcsZoneOffsets{};
  }
  if (component == "VTODO") ++todos_;
  if (component == "VJOURNAL") ++journals_;
  open_.push_back(std::move(component));
}

bool IcsReader::end(std::string_view name, IcsEvent& event) {
  // Back out to the component it ends; an END of nothing open is passed over.
  std::size_t at = open_.size();
  while (at > 0 && !name_is(name, open_[at - 1])) --at;
  if (at == 0) return false;
  // Kept only at its own END, with a TZID and at least one readable offset; a later zone of the
  // same TZID replaces it.
  if (at == 2 && open_[1] == "VTIMEZONE" && !zone_id_.empty() && zone_.any) zones_[zone_id_] = zone_;
  // The event is level 2 of the stack: its own END (2) or its calendar's (1) closes it, an alarm's
  // (3) does not.
  const bool closes_event = in_event_ && at <= 2;
  if (closes_event) {
    event.ended = at == 2;  // its own END, not its calendar's
    in_event_ = false;
  }
  // Also drops whatever was left open inside the component.
  open_.resize(at - 1);
  return closes_event;
}

// Depth 2 is the zone itself, with its TZID; depth 3 is one of its observances, with the offsets.
void IcsReader::zone_property(const ParsedLine& p) {
  int offset = 0;
  if (open_.size() == 2 && name_is(p.name, "TZID")) zone_id_ = std::string(p.value);
  if (open_.size() == 3 && (name_is(p.name, "TZOFFSETTO") || name_is(p.name, "TZOFFSETFROM")) &&
      parse_utc_offset(p.value, offset)) {
    // The first offset sets both bounds; otherwise the initial 0 would count, and a zone of 3600
    // and 7200 would seem to start at 0.
    zone_.lowest = zone_.any ? std::min(zone_.lowest, offset) : offset;
    zone_.highest = zone_.any ? std::max(zone_.highest, offset) : offset;
    zone_.any = true;
  }
}

bool IcsReader::next_event(IcsEvent& event) {
  lines_.release();  // the last event's lines
  ContentLine line;
  ParsedLine p;
  while (lines_.next(line)) {
    if (!parse_content_line(line.text, p)) {
      if (in_event_ && event.bad_line == 0) event.bad_line = line.number;
      continue;
    }
    if (name_is(p.name, "BEGIN")) {
      begin(p.value, line.number, event);
    } else if (name_is(p.name, "END")) {
      if (end(p.value, event)) return true;
    } else if (in_event_ && open_.size() == 2) {
      // A property of the event itself; those of its alarms are not its own.
      if (IcsProperty* s = slot(event, p.name)) {
        // A second RRULE gets a place of its own so that the caller can see it; a third finds that
        // taken and is passed over, as is a repeat of any other property.
        if (s == &event.rrule && event.rrule.present()) s = &event.second_rrule;
        if (!s->present()) keep(*s, p, line.number);
      }
    } else if (open_.size() >= 2 && open_[1] == "VTIMEZONE") {
      zone_property(p);
    }
  }
  // The file ends inside an event.
  if (!in_event_) return false;
  in_event_ = false;
  return true;
}

}  // namespace gm::tool
