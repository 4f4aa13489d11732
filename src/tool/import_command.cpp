#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <set>
#include <string_view>

#include "keyed_file/keyed_file.h"
#include "records/memlet_record.h"
#include "tool/ics_calendar_reader.h"
#include "tool/ics_content_line.h"
#include "tool/import_event.h"
#include "tool/import_report.h"
#include "tool/import_writer.h"
#include "tool/memlet_check.h"
#include "tool/new_memlet_file.h"
#include "tool/open_memlet_file.h"
#include "tool/remembered_file.h"
#include "tool/tool_commands.h"

namespace gm::tool {
namespace {

constexpr long highest_number = 999999;

Field<6> six_digits(long n) {
  char text[16];
  std::snprintf(text, sizeof text, "%06ld", n);
  return Field<6>(text);
}

// The whole calendar file, read through the file layer.
bool read_calendar(FileLayer& files, const std::string& path, std::string& text, std::ostream& err) {
  int handle = -1;
  int e = files.open(path, OpenMode::read_only, handle);
  FileInfo info;
  if (e == 0) {
    e = files.info(handle, info);
    if (e == 0 && !info.regular) e = EISDIR;
    std::size_t got = 0;
    if (e == 0) {
      text.resize(info.size);
      e = files.pread(handle, text.data(), text.size(), 0, got);
      text.resize(got);
    }
    files.close(handle);
  }
  if (e == 0) return true;
  err << "gomemlet-tool: " << path << ": cannot be read (" << std::strerror(e) << ")\n";
  return false;
}

// The memlet file the import goes into: open, or to be made.
struct Target {
  bool exists = false;
  std::string control_record;  // as read, for an existing file
  long last_number = 0;
  Century century = Century::nineteen;
};

bool open_target(KeyedFile& file, const ImportOptions& o, const std::string& path, Clock& clock, Target& t,
                 std::ostream& err) {
  t.exists = path_exists(path);
  if (!t.exists) {
    t.century = o.century != 0 ? static_cast<Century>(o.century) : century_of(clock.today());
    return true;
  }
  if (o.century != 0) {
    err << "gomemlet-tool: " << path << ": exists, and keeps its own century; --century is for a new file\n";
    return false;
  }
  // A dry run changes nothing, so it needs no more than reading.
  const FileStatus s = o.dry_run ? file.open_input(path, memlet_key_length) : file.open_io(path, memlet_key_length);
  if (!s.ok()) {
    err << "gomemlet-tool: " << path << ": " << open_failure_text(s) << "\n";
    return false;
  }
  if (!file.read(control_record_key, t.control_record).ok() || !check_control_record(t.control_record).empty()) {
    err << "gomemlet-tool: " << path << ": its control record is missing or damaged (see verify); nothing written\n";
    return false;
  }
  t.last_number = std::stol(control_last_number(t.control_record));
  // Every memlet file so far is of century 19; the century it carries is
  // read here once the files carry one.
  t.century = Century::nineteen;
  return true;
}

// The UIDs of recurring events that have RECURRENCE-ID overrides.
std::set<std::string_view> overridden(const IcsFile& f) {
  std::set<std::string_view> uids;
  for (const IcsEvent& e : f.events)
    if (e.recurrence_id.present() && e.uid.present()) uids.insert(e.uid.value);
  return uids;
}

}  // namespace

int run_import(FileLayer& files, Clock& clock, LocalZone& zone, const ImportOptions& o, std::ostream& out,
               std::ostream& err) {
  std::string path = o.file;
  if (path.empty() && !remembered_file_name(files, path)) {
    err << "gomemlet-tool: no MEMLET-FILE given, and no GOMEMLET.CTL here naming the memlet file\n";
    return 2;
  }
  std::string text;
  if (!read_calendar(files, o.calendar, text, err)) return 2;
  UnfoldedLines lines(text);
  const IcsFile calendar = read_ics(lines);
  if (calendar.calendars == 0) {
    err << "gomemlet-tool: " << o.calendar << ": is not an iCalendar file (no BEGIN:VCALENDAR)\n";
    return 2;
  }
  KeyedFile file(files, Durability::synced);
  Target target;
  if (!open_target(file, o, path, clock, target, err)) return 2;

  const std::set<std::string_view> with_overrides = overridden(calendar);
  std::vector<EventReport> reports;
  std::vector<std::string> records;
  ImportTotals totals;
  totals.file = path;
  totals.todos = calendar.todos;
  totals.journals = calendar.journals;
  long number = target.last_number;
  EventMemlets memlets;
  Refusal refusal;
  for (const IcsEvent& e : calendar.events) {
    ++totals.events;
    EventReport r;
    r.title = event_title(e);
    if (e.status.present() && name_is(e.status.value, "CANCELLED")) {
      r.kind = EventReport::Kind::skipped;
      r.line = e.line;
      r.reason = "cancelled";
      ++totals.cancelled;
    } else if (e.recurrence_id.present() || (e.uid.present() && with_overrides.count(e.uid.value) != 0)) {
      r.kind = EventReport::Kind::refused;
      r.line = e.recurrence_id.present() ? e.recurrence_id.line : e.line;
      r.reason = e.recurrence_id.present()
                     ? "RECURRENCE-ID changes one day of a recurring event, and a memlet has no exceptions"
                     : "the recurring event has days changed by RECURRENCE-ID, and a memlet has no exceptions";
    } else if (!import_event(e, calendar, target.century, zone, memlets, refusal)) {
      r.kind = EventReport::Kind::refused;
      r.line = refusal.line;
      r.reason = refusal.reason;
    } else if (number + static_cast<long>(memlets.memlets.size()) > highest_number) {
      r.kind = EventReport::Kind::refused;
      r.line = e.line;
      const std::size_t n = memlets.memlets.size();
      r.reason = (n == 1 ? std::string("its memlet would need a number") : "its " + std::to_string(n) + " memlets would need numbers") +
                 " past 999999 (the last given is " + six_digits(number).str() + ")";
    } else {
      r.first = six_digits(number + 1).str();
      for (const MemletDraft& m : memlets.memlets) records.push_back(imported_record(six_digits(++number), m, memlets.description));
      r.last = six_digits(number).str();
      r.memlets = memlets.memlets.size();
      r.what = memlets.what;
      r.cut = memlets.description.cut;
      if (totals.memlets == 0) totals.first = r.first;
      totals.memlets += r.memlets;
      totals.last = r.last;
      ++totals.imported;
    }
    if (r.kind == EventReport::Kind::refused) ++totals.refused;
    reports.push_back(std::move(r));
  }

  int code = totals.refused > 0 ? 1 : 0;
  if (o.dry_run) {
    totals.not_written = "a dry run";
  } else if (o.all_or_nothing && totals.refused > 0) {
    totals.not_written = "--all-or-nothing, and " + std::to_string(totals.refused) + " refused";
  } else if (records.empty()) {
    totals.not_written = "no memlet came in";
  } else {
    const int written = target.exists
                            ? write_into_memlet_file(file, path, target.control_record, six_digits(number), records, err)
                            : write_new_memlet_file(files, path, six_digits(number), records, err);
    if (written != 0) {
      totals.not_written = "the file could not take them (see above)";
      code = written;
    }
  }
  for (const EventReport& r : reports) write_event_report(out, r);
  write_import_totals(out, totals);
  out.flush();
  return code;
}

}  // namespace gm::tool
