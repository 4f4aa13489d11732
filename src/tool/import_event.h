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

// False with the refusal when the event has no memlet form in a file of
// this century.
bool import_event(const IcsEvent& event, const IcsFile& file, Century century, LocalZone& zone,
                  EventMemlets& out, Refusal& refusal);

}  // namespace gm::tool
