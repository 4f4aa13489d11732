#include "tool/import_report.h"

#include <ostream>

namespace gm::tool {
namespace {

std::string count(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

void write_event_report(std::ostream& out, const EventReport& e) {
  switch (e.kind) {
    case EventReport::Kind::imported:
      out << "imported " << e.first << (e.memlets > 1 ? "-" + e.last : "") << " \"" << e.title << "\" ("
          << count(static_cast<long>(e.memlets), "memlet", "memlets") << ", " << e.what
          << (e.cut ? "; description cut to its first 8 lines" : "") << ")\n";
      break;
    case EventReport::Kind::refused:
      out << "refused \"" << e.title << "\" line " << e.line << ": " << e.reason << "\n";
      break;
    case EventReport::Kind::skipped:
      out << "skipped \"" << e.title << "\" line " << e.line << ": " << e.reason << "\n";
      break;
  }
}

void write_import_totals(std::ostream& out, const ImportTotals& t) {
  out << count(t.events, "event", "events") << ": " << t.imported << " imported as "
      << count(static_cast<long>(t.memlets), "memlet", "memlets");
  if (t.memlets > 0) out << " (" << t.first << (t.memlets > 1 ? " to " + t.last : "") << ")";
  out << ", " << t.refused << " refused";
  if (t.cancelled > 0) out << ", " << t.cancelled << " cancelled and skipped";
  if (t.todos + t.journals > 0)
    out << "; " << count(t.todos, "to-do", "to-dos") << " and " << count(t.journals, "journal entry", "journal entries")
        << " skipped";
  out << "\n";
  if (t.not_written.empty()) {
    out << t.file << ": " << count(static_cast<long>(t.memlets), "memlet", "memlets") << " written, last number given "
        << t.last << "\n";
  } else {
    out << t.file << ": nothing written: " << t.not_written << "\n";
  }
}

}  // namespace gm::tool
