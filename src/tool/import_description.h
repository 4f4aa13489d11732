#pragma once
// An event's texts as a memlet's description: the SUMMARY, then the
// DESCRIPTION, each line end starting a new line (the DESCRIPTION alone
// when its first line with text is the SUMMARY, as the ics command writes
// them), each line wrapped at 50 as the description editor wraps it, cut
// after 8 lines. Nothing else is changed: a character that code page 437
// lacks refuses the event.
#include <string>

#include "records/field.h"
#include "tool/ics_calendar_reader.h"

namespace gm::tool {

struct ImportedDescription {
  Field<400> text;   // eight lines of 50
  int length = 0;    // up to its last character that is not a blank
  bool cut = false;  // the texts had more than the eight lines hold
};

// Room the texts are worked in, kept from one event to the next.
struct TextScratch {
  std::string summary, description, line;
};

// The title an event goes by in the report, in UTF-8: the first line of its
// SUMMARY or, without one, of its DESCRIPTION; "(no title)" without either.
// Appended to out.
void append_event_title(std::string& out, const IcsEvent& event, TextScratch& scratch);

// False, with the reason and the line it lies on, for a text that is not
// UTF-8 or holds a character without a code page 437 form.
bool import_description(const IcsEvent& event, ImportedDescription& out, std::string& why, long& line,
                        TextScratch& scratch);

inline constexpr std::string_view no_title = "(no title)";

}  // namespace gm::tool
