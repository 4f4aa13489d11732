#include "tool/ics_calendar_reader.h"

#include <algorithm>
#include <array>

#include "tool/ics_content_line.h"

namespace gm::tool {
namespace {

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

// Every property of an event, for copying its views.
std::array<IcsProperty*, 13> properties(IcsEvent& e) {
  return {&e.dtstart, &e.dtend,         &e.duration,      &e.rrule,  &e.summary, &e.description, &e.uid,
          &e.status,  &e.recurrence_id, &e.gomemlet_time, &e.exdate, &e.rdate,   &e.second_rrule};
}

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
    parts[(i - 1) / 2] = parts[(i - 1) / 2] * 10 + (v[i] - '0');
  }
  seconds = (parts[0] * 3600 + parts[1] * 60 + parts[2]) * (v[0] == '-' ? -1 : 1);
  return true;
}

void IcsReader::keep(IcsProperty& property, const ParsedLine& p, long line) {
  property = IcsProperty{};
  property.line = line;
  Kept k{&property, text_.size(), p.value.size(), 0, 0};
  text_.append(p.value);
  if (!p.parameters.empty()) {
    if (const auto tzid = parameter(p, "TZID")) {
      k.tzid_at = text_.size();
      k.tzid_size = tzid->size();
      text_.append(*tzid);
    }
    if (const auto type = parameter(p, "VALUE")) property.value_date = name_is(*type, "DATE");
  }
  kept_.push_back(k);
}

void IcsReader::settle() {
  for (const Kept& k : kept_) {
    k.property->value = std::string_view(text_).substr(k.value_at, k.value_size);
    k.property->tzid = std::string_view(text_).substr(k.tzid_at, k.tzid_size);
  }
}

HeldEvent::HeldEvent(const IcsEvent& event) : event_(event) {
  // Room for all of them first: the views point into the strings.
  texts_.reserve(2 * properties(event_).size());
  for (IcsProperty* p : properties(event_)) {
    texts_.emplace_back(p->value);
    p->value = texts_.back();
    texts_.emplace_back(p->tzid);
    p->tzid = texts_.back();
  }
}

void IcsReader::begin(std::string_view name, long line, IcsEvent& event) {
  std::string component = upper(name);
  const bool top = open_.size() == 1 && open_[0] == "VCALENDAR";
  if (open_.empty() && component == "VCALENDAR") ++calendars_;
  if (top && component == "VEVENT") {
    event = IcsEvent{};
    event.line = line;
    in_event_ = true;
    text_.clear();
    kept_.clear();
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
  if (at == 2 && open_[1] == "VTIMEZONE" && !zone_id_.empty() && zone_.any) zones_[zone_id_] = zone_;
  const bool closes_event = in_event_ && at <= 2;
  if (closes_event) {
    event.ended = at == 2;  // its own END, not its calendar's
    in_event_ = false;
    settle();
  }
  open_.resize(at - 1);
  return closes_event;
}

void IcsReader::zone_property(const ParsedLine& p) {
  int offset = 0;
  if (open_.size() == 2 && name_is(p.name, "TZID")) zone_id_ = std::string(p.value);
  if (open_.size() == 3 && (name_is(p.name, "TZOFFSETTO") || name_is(p.name, "TZOFFSETFROM")) &&
      parse_utc_offset(p.value, offset)) {
    zone_.lowest = zone_.any ? std::min(zone_.lowest, offset) : offset;
    zone_.highest = zone_.any ? std::max(zone_.highest, offset) : offset;
    zone_.any = true;
  }
}

bool IcsReader::next_event(IcsEvent& event) {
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
  settle();
  return true;
}

}  // namespace gm::tool
