#pragma once
// The import's report on standard output: one line per event, what came
// in under which numbers or why it could not, then the totals.
#include <iosfwd>
#include <string>

namespace gm::tool {

struct EventReport {
  enum class Kind { imported, refused, skipped };
  Kind kind = Kind::imported;
  std::string title;    // UTF-8
  long line = 0;        // refused or skipped: where
  std::string reason;   // refused or skipped: why
  std::string first, last;  // imported: the numbers
  std::size_t memlets = 0;
  std::string what;     // imported: "weekly on MO,TU"
  bool cut = false;     // imported: the description was cut
};

// imported 000012-000016 "Standup" (5 memlets, weekly on MO,TU,WE,TH,FR)
// refused "Every other Tuesday" line 212: INTERVAL=2 has no memlet form
void write_event_report(std::ostream& out, const EventReport& event);

struct ImportTotals {
  long events = 0, imported = 0, refused = 0, cancelled = 0, todos = 0, journals = 0;
  std::size_t memlets = 0;
  std::string first, last;  // the numbers given, when any
  std::string file;
  std::string not_written;  // empty when the memlets were written: why not
};
void write_import_totals(std::ostream& out, const ImportTotals& totals);

}  // namespace gm::tool
