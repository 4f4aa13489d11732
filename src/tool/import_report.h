#pragma once
// The import's report on standard output: one line per event, what came
// in under which numbers or why it could not, then the totals.
#include <string>
#include <string_view>

namespace gm::tool {

struct EventReport {
  enum class Kind { imported, refused, skipped };
  Kind kind = Kind::imported;
  std::string_view title;   // UTF-8
  long line = 0;       // refused or skipped: where
  std::string_view reason;  // refused or skipped: why
  long first = 0;      // imported: the numbers, first to last
  long last = 0;
  std::size_t memlets = 0;
  std::string_view what;    // imported: "weekly on MO,TU"
  bool cut = false;    // imported: the description was cut
};

// Appends the event's line to out:
// imported 000012-000016 "Standup" (5 memlets, weekly on MO,TU,WE,TH,FR)
// refused "Every other Tuesday" line 212: INTERVAL=2 has no memlet form
void append_event_report(std::string& out, const EventReport& event);

struct ImportTotals {
  long events = 0, imported = 0, refused = 0, cancelled = 0, todos = 0, journals = 0;
  std::size_t memlets = 0;
  long first = 0, last = 0;  // the numbers given, when any
  std::string file;
  std::string not_written;   // empty when the memlets were written: why not
};
void append_import_totals(std::string& out, const ImportTotals& totals);

// n as the six digits of a memlet number.
std::string number_text(long n);
void append_number(std::string& out, long n);

}  // namespace gm::tool
