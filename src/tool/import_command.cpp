#include <cerrno>
#include <cstring>
#include <deque>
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
  Field<6> out;
  put_two_digits(out.data(), static_cast<int>(n / 10000 % 100));
  put_two_digits(out.data() + 2, static_cast<int>(n / 100 % 100));
  put_two_digits(out.data() + 4, static_cast<int>(n % 100));
  return out;
}

// The calendar file, read in pieces through the file layer.
class CalendarFile {
 public:
  CalendarFile(FileLayer& files, const std::string& path) : files_(files) {
    error_ = files.open(path, OpenMode::read_only, handle_);
    FileInfo info;
    if (error_ == 0 && (error_ = files.info(handle_, info)) == 0 && !info.regular) error_ = EISDIR;
    size_ = info.size;
  }
  ~CalendarFile() {
    if (handle_ >= 0) files_.close(handle_);
  }
  CalendarFile(const CalendarFile&) = delete;
  CalendarFile& operator=(const CalendarFile&) = delete;

  // 0, or the errno of the first failure.
  int error() const { return error_; }
  std::uint64_t size() const { return size_; }
  ByteSource source() {
    return [this](char* buffer, std::size_t n) -> std::size_t {
      std::size_t got = 0;
      if (error_ != 0 || (error_ = files_.pread(handle_, buffer, n, offset_, got)) != 0) return 0;
      offset_ += got;
      return got;
    };
  }

 private:
  FileLayer& files_;
  int handle_ = -1;
  int error_ = 0;
  std::uint64_t offset_ = 0;
  std::uint64_t size_ = 0;
};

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

// A piece of the texts of the report, kept in one block.
struct Text {
  std::size_t at = 0, size = 0;
};

// What became of one event, in the order of the file. Its memlets' records
// wait in one block for their numbers, which are given once every event is
// known.
struct Outcome {
  EventReport::Kind kind = EventReport::Kind::imported;
  long line = 0;
  Text title, what;
  std::string reason;  // refused or skipped
  std::size_t memlets = 0;
  bool cut = false;
  long first = 0, last = 0;
  std::string uid;  // of a recurring event
  bool recurring = false;
  std::size_t first_record = 0;  // its records' place in the block
};

// An event whose time zone comes later in the file.
struct Waiting {
  Waiting(std::size_t at, const IcsEvent& e) : outcome(at), held(e) {}
  std::size_t outcome;
  HeldEvent held;
};

class Importer {
 public:
  Importer(Century century, LocalZone& zone, std::size_t calendar_size) : events_(century, zone) {
    // The records take less room than the events they come from; pages
    // reserved and not used cost nothing.
    block_.reserve(calendar_size);
  }

  void take(const IcsEvent& e, const IcsZones& zones, Outcome& o) {
    if (!events_.import(e, zones, memlets_, refusal_)) {
      refuse(o, refusal_.line, refusal_.reason);
      return;
    }
    o.first_record = starts_.size();
    for (const MemletDraft& m : memlets_.memlets) {
      starts_.push_back(block_.size());
      append_imported_record(block_, Field<6>("000000"), m, memlets_.description);
    }
    o.memlets = memlets_.memlets.size();
    o.what = keep(memlets_.what);
    o.cut = memlets_.description.cut;
  }

  void title(const IcsEvent& e, Outcome& o) {
    const std::size_t at = texts_.size();
    append_event_title(texts_, e, scratch_);
    o.title = Text{at, texts_.size() - at};
  }

  static void refuse(Outcome& o, long line, std::string reason) {
    o.kind = EventReport::Kind::refused;
    o.line = line;
    o.reason = std::move(reason);
    o.memlets = 0;
  }

  // The records of every imported event under the numbers after `last`,
  // in the order of the events; an event they would take past 999999 is
  // refused. Returns the last number given.
  long number(std::deque<Outcome>& outcomes, long last, std::vector<std::string_view>& records) {
    starts_.push_back(block_.size());
    for (Outcome& o : outcomes) {
      if (o.kind != EventReport::Kind::imported) continue;
      const long n = static_cast<long>(o.memlets);
      if (last + n > highest_number) {
        refuse(o, o.line,
               (n == 1 ? std::string("its memlet would need a number")
                       : "its " + std::to_string(n) + " memlets would need numbers") +
                   " past 999999 (the last given is " + number_text(last) + ")");
        continue;
      }
      o.first = last + 1;
      for (std::size_t k = o.first_record; k < o.first_record + o.memlets; ++k) {
        const Field<6> number = six_digits(++last);
        std::memcpy(block_.data() + starts_[k], number.data(), number.width);
        records.push_back(std::string_view(block_).substr(starts_[k], starts_[k + 1] - starts_[k]));
      }
      o.last = last;
    }
    return last;
  }

  EventReport report(const Outcome& o) const {
    EventReport r;
    r.kind = o.kind;
    r.title = std::string_view(texts_).substr(o.title.at, o.title.size);
    r.line = o.line;
    r.reason = o.reason;
    r.first = o.first;
    r.last = o.last;
    r.memlets = o.memlets;
    r.what = std::string_view(texts_).substr(o.what.at, o.what.size);
    r.cut = o.cut;
    return r;
  }

 private:
  Text keep(std::string_view text) {
    const std::size_t at = texts_.size();
    texts_.append(text);
    return Text{at, text.size()};
  }

  EventImporter events_;
  EventMemlets memlets_;
  Refusal refusal_;
  TextScratch scratch_;
  std::string block_;                // the records, one after the other
  std::vector<std::size_t> starts_;  // where each begins
  std::string texts_;                // the titles and rules of the report
};

ImportTotals totals_of(const std::deque<Outcome>& outcomes) {
  ImportTotals t;
  for (const Outcome& o : outcomes) {
    ++t.events;
    if (o.kind == EventReport::Kind::refused) ++t.refused;
    if (o.kind == EventReport::Kind::skipped) ++t.cancelled;
    if (o.kind != EventReport::Kind::imported) continue;
    ++t.imported;
    if (t.memlets == 0) t.first = o.first;
    t.memlets += o.memlets;
    t.last = o.last;
  }
  return t;
}

}  // namespace

int run_import(FileLayer& files, Clock& clock, LocalZone& zone, const ImportOptions& o, std::ostream& out,
               std::ostream& err) {
  std::string path = o.file;
  if (path.empty() && !remembered_file_name(files, path)) {
    err << "gomemlet-tool: no MEMLET-FILE given, and no GOMEMLET.CTL here naming the memlet file\n";
    return 2;
  }
  CalendarFile calendar(files, o.calendar);
  if (calendar.error() != 0) {
    err << "gomemlet-tool: " << o.calendar << ": cannot be read (" << std::strerror(calendar.error()) << ")\n";
    return 2;
  }
  KeyedFile file(files, Durability::synced);
  Target target;
  if (!open_target(file, o, path, clock, target, err)) return 2;

  UnfoldedLines lines(calendar.source());
  IcsReader reader(lines);
  Importer importer(target.century, zone, calendar.size());
  std::deque<Outcome> outcomes;
  // An event of a zone not read yet waits for the end of the file; and a
  // rule with days changed by RECURRENCE-ID is known only once all are read.
  std::deque<Waiting> waiting;
  std::set<std::string, std::less<>> overridden;
  IcsEvent e;
  while (reader.next_event(e)) {
    Outcome& oc = outcomes.emplace_back();
    importer.title(e, oc);
    oc.line = e.line;
    oc.recurring = e.rrule.present();
    if (oc.recurring) oc.uid = e.uid.value;
    if (e.status.present() && name_is(e.status.value, "CANCELLED")) {
      oc.kind = EventReport::Kind::skipped;
      oc.reason = "cancelled";
    } else if (e.recurrence_id.present()) {
      if (e.uid.present()) overridden.emplace(e.uid.value);
      Importer::refuse(oc, e.recurrence_id.line,
                       "RECURRENCE-ID changes one day of a recurring event, and a memlet has no exceptions");
    } else if (oc.recurring && !e.dtstart.tzid.empty() && reader.zones().count(e.dtstart.tzid) == 0) {
      waiting.emplace_back(outcomes.size() - 1, e);
    } else {
      importer.take(e, reader.zones(), oc);
    }
  }
  if (calendar.error() != 0) {
    err << "gomemlet-tool: " << o.calendar << ": cannot be read to its end (" << std::strerror(calendar.error())
        << "); nothing written\n";
    return 2;
  }
  if (reader.calendars() == 0) {
    err << "gomemlet-tool: " << o.calendar << ": is not an iCalendar file (no BEGIN:VCALENDAR)\n";
    return 2;
  }
  for (const Waiting& w : waiting) importer.take(w.held.event(), reader.zones(), outcomes[w.outcome]);
  for (Outcome& oc : outcomes)
    if (oc.recurring && oc.kind == EventReport::Kind::imported && overridden.count(oc.uid) != 0)
      Importer::refuse(oc, oc.line,
                       "the recurring event has days changed by RECURRENCE-ID, and a memlet has no exceptions");
  std::vector<std::string_view> records;
  const long last = importer.number(outcomes, target.last_number, records);

  ImportTotals totals = totals_of(outcomes);
  totals.file = path;
  totals.todos = reader.todos();
  totals.journals = reader.journals();
  int code = totals.refused > 0 ? 1 : 0;
  if (o.dry_run) {
    totals.not_written = "a dry run";
  } else if (o.all_or_nothing && totals.refused > 0) {
    totals.not_written = "--all-or-nothing, and " + std::to_string(totals.refused) + " refused";
  } else if (records.empty()) {
    totals.not_written = "no memlet came in";
  } else {
    const int written = target.exists
                            ? write_into_memlet_file(file, path, target.control_record, six_digits(last), records, err)
                            : write_new_memlet_file(files, path, six_digits(last), records, err);
    if (written != 0) {
      totals.not_written = "the file could not take them (see above)";
      code = written;
    }
  }
  std::string report;
  for (const Outcome& oc : outcomes) append_event_report(report, importer.report(oc));
  append_import_totals(report, totals);
  out << report;
  out.flush();
  return code;
}

}  // namespace gm::tool
