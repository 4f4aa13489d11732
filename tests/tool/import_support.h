#pragma once
// Calendars for the import's tests, and what one event of them gives.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/local_zone.h"
#include "tool/ics_calendar_reader.h"
#include "tool/import_event.h"

namespace gm::tool::testing {

// A local zone of a fixed offset, or one that changes it at a moment.
class FakeZone : public LocalZone {
 public:
  explicit FakeZone(long offset = 0, long long change_at = 0, long later = 0)
      : offset_(offset), change_at_(change_at), later_(later) {}
  long utc_offset(long long utc_seconds) override {
    return change_at_ != 0 && utc_seconds >= change_at_ ? later_ : offset_;
  }

 private:
  long offset_;
  long long change_at_;
  long later_;
};

// The bytes of a text, as a file gives them, `piece` at most at a time.
inline ByteSource text_source(std::string text, std::size_t piece = 1 << 20) {
  return [text = std::move(text), piece, at = std::size_t{0}](char* buffer, std::size_t n) mutable {
    const std::size_t got = std::min({n, piece, text.size() - at});
    text.copy(buffer, got, at);
    at += got;
    return got;
  };
}

// A VCALENDAR around one VEVENT of these lines (CRLF line ends), with the
// other components given before it.
inline std::string one_event_calendar(const std::vector<std::string>& lines, const std::string& before = "") {
  std::string out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + before + "BEGIN:VEVENT\r\n";
  for (const std::string& l : lines) out += l + "\r\n";
  return out + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// A memlet as "TIME DAY MM/DD/YY", "-" for a blank time or day field:
// "09:30 MON^ ^^/^^/^^", "- - 01/15/87".
inline std::string memlet_text(const MemletDraft& m) {
  MemletRecord r;
  r.fill(' ');
  put_form(m.form, m.year_digits, r);
  const std::string day = r.weekday.str() + r.week_of_month.str();
  return (m.time.is_blank() ? std::string("-") : m.time.str()) + " " + (day == "    " ? std::string("-") : day) + " " +
         r.date_month.str() + "/" + r.date_day.str() + "/" + r.date_year.str();
}

struct EventResult {
  bool imported = false;
  std::vector<std::string> memlets;  // memlet_text of each
  EventMemlets event;
  Refusal refusal;
};

// The first event of the calendar, imported into a file of the century.
inline EventResult import_first_event(const std::string& calendar, Century century, LocalZone& zone) {
  UnfoldedLines lines(text_source(calendar));
  IcsReader reader(lines);
  IcsEvent first, rest;
  EventResult r;
  if (!reader.next_event(first)) {
    r.refusal.reason = "no event";
    return r;
  }
  while (reader.next_event(rest)) {
  }
  EventImporter importer(century, zone);
  r.imported = importer.import(first, reader.zones(), r.event, r.refusal);
  for (const MemletDraft& m : r.event.memlets) r.memlets.push_back(memlet_text(m));
  return r;
}
inline EventResult import_first_event(const std::string& calendar, Century century = Century::c19,
                                      long zone_offset = 0) {
  FakeZone zone(zone_offset);
  return import_first_event(calendar, century, zone);
}

}  // namespace gm::tool::testing
