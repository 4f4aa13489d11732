#pragma once
// One VEVENT as memlets, exactly, or the reason it cannot be: its DTSTART,
// its length, its rule and its texts each turned into memlet fields.
#include <string>
#include <vector>

#include "platform/local_zone.h"
#include "records/field.h"
#include "tool/ics_calendar_reader.h"
#include "tool/import_century.h"
#include "tool/import_description.h"
#include "tool/import_rule.h"

namespace gm::tool {

// A memlet of the event, all but its number and description.
struct MemletDraft {
  Field<5> time;        // HH:MM, or blanks
  MemletForm form;
  int year_digits = -1;  // the two digits of its year, or -1 for ^^
};

struct EventMemlets {
  std::vector<MemletDraft> memlets;
  ImportedDescription description;
  std::string what;  // "weekly on MO,TU", "on 01/15/87", for the report
};

struct Refusal {
  std::string reason;
  long line = 0;
};

// Imports events into a memlet file of one century.
class EventImporter {
 public:
  EventImporter(Century century, LocalZone& zone) : century_(century), zone_(zone) {}

  // The event's memlets, or false with the refusal when it has no memlet
  // form in the file; zones are the time zones the file gives.
  bool import(const IcsEvent& event, const IcsZones& zones, EventMemlets& out, Refusal& refusal);

 private:
  Century century_;
  LocalZone& zone_;
  TextScratch text_;
  RecurrenceRule rule_;
  std::vector<MemletForm> forms_;
};

}  // namespace gm::tool
