/*
 * Builds the report as text added to the caller's string: a line for an event, laid out by its
 * kind, and two closing lines with the totals. It checks nothing itself, so the fields that a kind
 * or a total calls for must be filled in beforehand.
 */
#include "tool/import_report.h"

#include "records/field.h"

namespace gm::tool {
namespace {

std::string count(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Written as three pairs of digits: 12016 gives 01, 20 and 16. Only the lowest six digits are
// kept, so 1234567 would come out as 234567, and n must not be negative.
void append_number(std::string& out, long n) {
  char digits[6];
  put_two_digits(digits, static_cast<int>(n / 10000 % 100));
  put_two_digits(digits + 2, static_cast<int>(n / 100 % 100));
  put_two_digits(digits + 4, static_cast<int>(n % 100));
  out.append(digits, sizeof digits);
}

std::string number_text(long n) {
  std::string out;
  append_number(out, n);
  return out;
}

void append_event_report(std::string& out, const EventReport& e) {
  switch (e.kind) {
    case EventReport::Kind::imported:
      out += "imported ";
      append_number(out, e.first);
      // With a single memlet, last is not read.
      if (e.memlets > 1) {
        out += '-';
        append_number(out, e.last);
      }
      out += " \"";
      out += e.title;
      out += "\" (";
      if (e.memlets == 1) {
        out += "1 memlet";
      } else {
        out += std::to_string(e.memlets);
        out += " memlets";
      }
      out += ", ";
      out += e.what;
      if (e.cut) out += "; description cut to its first 8 lines";
      out += ")\n";
      break;
    case EventReport::Kind::refused:
    case EventReport::Kind::skipped:
      out += e.kind == EventReport::Kind::refused ? "refused \"" : "skipped \"";
      out += e.title;
      out += "\" line ";
      out += std::to_string(e.line);
      out += ": ";
      out += e.reason;
      out += '\n';
      break;
  }
}

void append_import_totals(std::string& out, const ImportTotals& t) {
  out += count(t.events, "event", "events") + ": " + std::to_string(t.imported) + " imported as " +
         count(static_cast<long>(t.memlets), "memlet", "memlets");
  if (t.memlets > 0) out += " (" + number_text(t.first) + (t.memlets > 1 ? " to " + number_text(t.last) : "") + ")";
  out += ", " + std::to_string(t.refused) + " refused";
  if (t.cancelled > 0) out += ", " + std::to_string(t.cancelled) + " cancelled and skipped";
  // Both counts are named as soon as one of them is above zero, as in "1 to-do and 0 journal
  // entries skipped".
  if (t.todos + t.journals > 0)
    out += "; " + count(t.todos, "to-do", "to-dos") + " and " + count(t.journals, "journal entry", "journal entries") +
           " skipped";
  out += "\n";
  // An empty not_written is what marks success. The last number is printed even when there are no
  // memlets, and is 000000 if last was left at its default.
  if (t.not_written.empty()) {
    out += t.file + ": " + count(static_cast<long>(t.memlets), "memlet", "memlets") + " written, last number given " +
           number_text(t.last) + "\n";
  } else {
    out += t.file + ": nothing written: " + t.not_written + "\n";
  }
}

}  // namespace gm::tool
