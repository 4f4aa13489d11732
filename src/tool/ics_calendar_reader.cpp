#include "tool/ics_calendar_reader.h"

#include <algorithm>

#include "tool/ics_content_line.h"

namespace gm::tool {
namespace {

IcsProperty property_of(const ParsedLine& p, long line) {
  IcsProperty out;
  out.value = p.value;
  out.line = line;
  if (const auto tzid = parameter(p, "TZID")) out.tzid = *tzid;
  if (const auto type = parameter(p, "VALUE")) out.value_date = name_is(*type, "DATE");
  return out;
}

// The event's property that a name sets, or null for one it passes over.
IcsProperty* slot(IcsEvent& e, std::string_view name) {
  struct Named {
    std::string_view name;
    IcsProperty IcsEvent::*member;
  };
  static constexpr Named named[] = {
      {"DTSTART", &IcsEvent::dtstart},         {"DTEND", &IcsEvent::dtend},
      {"DURATION", &IcsEvent::duration},       {"RRULE", &IcsEvent::rrule},
      {"SUMMARY", &IcsEvent::summary},         {"DESCRIPTION", &IcsEvent::description},
      {"UID", &IcsEvent::uid},                 {"STATUS", &IcsEvent::status},
      {"RECURRENCE-ID", &IcsEvent::recurrence_id}, {"X-GOMEMLET-TIME", &IcsEvent::gomemlet_time},
      {"EXDATE", &IcsEvent::exdate},           {"RDATE", &IcsEvent::rdate},
  };
  for (const Named& n : named)
    if (name_is(name, n.name)) return &(e.*n.member);
  return nullptr;
}

}  // namespace

bool parse_utc_offset(std::string_view v, int& seconds) {
  if ((v.size() != 5 && v.size() != 7) || (v[0] != '+' && v[0] != '-')) return false;
  int parts[3] = {0, 0, 0};
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (v[i] < '0' || v[i] > '9') return false;
    parts[(i - 1) / 2] = parts[(i - 1) / 2] * 10 + (v[i] - '0');
  }
  seconds = (parts[0] * 3600 + parts[1] * 60 + parts[2]) * (v[0] == '-' ? -1 : 1);
  return true;
}

IcsFile read_ics(UnfoldedLines& lines) {
  IcsFile file;
  // The components open around the current line, outermost first.
  std::vector<std::string> open;
  IcsEvent* event = nullptr;      // the VEVENT being read
  std::string zone_id;            // the TZID of the VTIMEZONE being read
  IcsZoneOffsets zone;
  ContentLine line;
  ParsedLine p;
  while (lines.next(line)) {
    if (!parse_content_line(line.text, p)) {
      if (event != nullptr && event->bad_line == 0) event->bad_line = line.number;
      continue;
    }
    if (name_is(p.name, "BEGIN")) {
      std::string component(p.value);
      for (char& c : component) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      const bool top = open.size() == 1 && open[0] == "VCALENDAR";
      if (open.empty() && component == "VCALENDAR") ++file.calendars;
      if (top && component == "VEVENT") {
        file.events.emplace_back();
        event = &file.events.back();
        event->line = line.number;
      }
      if (top && component == "VTIMEZONE") {
        zone_id.clear();
        zone = IcsZoneOffsets{};
      }
      if (component == "VTODO") ++file.todos;
      if (component == "VJOURNAL") ++file.journals;
      open.push_back(std::move(component));
      continue;
    }
    if (name_is(p.name, "END")) {
      // Back out to the component it ends; an END of nothing open is passed over.
      std::size_t at = open.size();
      while (at > 0 && !name_is(p.value, open[at - 1])) --at;
      if (at == 0) continue;
      if (at == 2 && open[1] == "VEVENT" && event != nullptr) {
        event->ended = true;
        event = nullptr;
      }
      if (at == 2 && open[1] == "VTIMEZONE" && !zone_id.empty() && zone.any) file.zones[zone_id] = zone;
      open.resize(at - 1);
      if (open.size() < 2) event = nullptr;  // an event never ended stays so
      continue;
    }
    // A property of the event itself; those of its alarms are not its own.
    if (event != nullptr && open.size() == 2) {
      if (IcsProperty* s = slot(*event, p.name)) {
        if (s == &event->rrule && event->rrule.present()) s = &event->second_rrule;
        if (!s->present()) *s = property_of(p, line.number);
      }
      continue;
    }
    if (open.size() >= 2 && open[1] == "VTIMEZONE") {
      int offset = 0;
      if (open.size() == 2 && name_is(p.name, "TZID")) zone_id = std::string(p.value);
      if (open.size() == 3 && (name_is(p.name, "TZOFFSETTO") || name_is(p.name, "TZOFFSETFROM")) &&
          parse_utc_offset(p.value, offset)) {
        zone.lowest = zone.any ? std::min(zone.lowest, offset) : offset;
        zone.highest = zone.any ? std::max(zone.highest, offset) : offset;
        zone.any = true;
      }
    }
  }
  return file;
}

}  // namespace gm::tool
