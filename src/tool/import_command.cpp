#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <set>
#include <string_view>

#include "keyed_file/keyed_file.h"
#include "records/memlet_record.h"
#include "tool/ics_calendar_reader.h"
#include "tool/ics_content_line.h"
#include "tool/ics_rrule.h"
#include "tool/import_event.h"
#include "tool/import_report.h"
#include "tool/import_writer.h"
#include "tool/memlet_check.h"
#include "memlet_store/side_files.h"
#include "tool/file_aside.h"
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
  }
  ~CalendarFile() {
    if (handle_ >= 0) files_.close(handle_);
  }
  CalendarFile(const CalendarFile&) = delete;
  CalendarFile& operator=(const CalendarFile&) = delete;

  // 0, or the errno of the first failure.
  int error() const { return error_; }
  // Reads from the start again.
  void rewind() { offset_ = 0; }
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
};

// The memlet file the import goes into: open, or to be made.
struct Target {
  bool exists = false;
  std::string control_record;  // as read, for an existing file
  long last_number = 0;
  Century century = Century::c19;
};

bool open_target(FileLayer& files, KeyedFile& file, const ImportOptions& o, const std::string& path, Clock& clock,
                 Target& t, std::ostream& err) {
  t.exists = path_exists(path);
  if (!t.exists) {
    if (const std::string why = side_file_refusal(files, path); !why.empty()) {
      err << "gomemlet-tool: " << path << ": " << why << "; a memlet file needs a name of its own\n";
      return false;
    }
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
    err << "gomemlet-tool: " << path << ": " << open_failure_text(s, file.last_error()) << "\n";
    return false;
  }
  if (!file.read(control_record_key, t.control_record).ok() || !check_control_record(t.control_record).empty()) {
    err << "gomemlet-tool: " << path << ": its control record is missing or damaged (see verify); nothing written\n";
    return false;
  }
  t.last_number = std::stol(control_last_number(t.control_record));
  t.century = century_of_control_record(t.control_record);
  return true;
}

// What the import must know of the whole file before an event: the time
// zones, and the rules whose days RECURRENCE-ID changes. A first pass takes
// them as it meets them; when an event needs one it has not met yet, a
// second pass starts knowing them all.
struct FileFacts {
  bool complete = false;  // read from the whole file
  IcsZones zones;
  std::set<std::string, std::less<>> overridden;  // UIDs
};

// One pass over the events: each one's memlets go to the writer under the
// next numbers, and its line into the report.
class ImportPass {
 public:
  ImportPass(Century century, LocalZone& zone, ImportWriter& writer, long last_number)
      : events_(century, zone), writer_(writer), last_(last_number) {}

  // False when the pass must start again knowing the whole file.
  bool run(IcsReader& reader, const FileFacts& facts) {
    IcsEvent e;
    while (reader.next_event(e)) {
      ++totals_.events;
      const IcsZones& zones = facts.complete ? facts.zones : reader.zones();
      if (e.status.present() && name_is(e.status.value, "CANCELLED")) {
        ++totals_.cancelled;
        line(e, EventReport::Kind::skipped, e.line, "cancelled");
      } else if (e.recurrence_id.present()) {
        // Its rule came in already: it must not have.
        if (!facts.complete && e.uid.present() && imported_rule(e.uid.value)) return false;
        if (e.uid.present()) overrides_.emplace(e.uid.value);
        refuse(e, e.recurrence_id.line,
               "RECURRENCE-ID changes one day of a recurring event, and a memlet has no exceptions");
      } else if (e.rrule.present() && e.uid.present() &&
                 (facts.overridden.count(e.uid.value) != 0 || overrides_.count(e.uid.value) != 0)) {
        refuse(e, e.line, "the recurring event has days changed by RECURRENCE-ID, and a memlet has no exceptions");
      } else if (!facts.complete && e.rrule.present() && !e.dtstart.tzid.empty() && until_in_utc(e.rrule.value) &&
                 zones.count(e.dtstart.tzid) == 0) {
        return false;  // its time zone may come later
      } else {
        take(e, zones);
      }
    }
    return true;
  }

  // The report's lines so far, to out.
  void write_report(std::ostream& out) const {
    for (const std::string& piece : report_) out << piece;
  }
  ImportTotals& totals() { return totals_; }
  long last_number() const { return last_; }

 private:
  static std::size_t uid_hash(std::string_view uid) { return std::hash<std::string_view>{}(uid); }
  bool imported_rule(std::string_view uid) {
    if (sorted_ != rules_.size()) {
      std::sort(rules_.begin(), rules_.end());
      sorted_ = rules_.size();
    }
    return std::binary_search(rules_.begin(), rules_.end(), uid_hash(uid));
  }

  void refuse(const IcsEvent& e, long at, std::string_view reason) {
    ++totals_.refused;
    line(e, EventReport::Kind::refused, at, reason);
  }

  void take(const IcsEvent& e, const IcsZones& zones) {
    if (!events_.import(e, zones, memlets_, refusal_)) return refuse(e, refusal_.line, refusal_.reason);
    const long n = static_cast<long>(memlets_.memlets.size());
    if (last_ + n > highest_number)
      return refuse(e, e.line,
                    (n == 1 ? std::string("its memlet would need a number")
                            : "its " + std::to_string(n) + " memlets would need numbers") +
                        " past 999999 (the last given is " + number_text(last_) + ")");
    EventReport r;
    r.first = last_ + 1;
    for (const MemletDraft& m : memlets_.memlets) {
      record_.clear();
      append_imported_record(record_, area_, six_digits(++last_), m, memlets_.description);
      writer_.write(record_);
    }
    r.last = last_;
    r.memlets = memlets_.memlets.size();
    r.what = memlets_.what;
    r.cut = memlets_.description.cut;
    ++totals_.imported;
    if (totals_.memlets == 0) totals_.first = r.first;
    totals_.memlets += r.memlets;
    totals_.last = r.last;
    if (e.rrule.present() && e.uid.present()) rules_.push_back(uid_hash(e.uid.value));
    line(e, r);
  }

  void line(const IcsEvent& e, EventReport::Kind kind, long at, std::string_view reason) {
    EventReport r;
    r.kind = kind;
    r.line = at;
    r.reason = reason;
    line(e, r);
  }
  void line(const IcsEvent& e, EventReport& r) {
    title_.clear();
    append_event_title(title_, e, scratch_);
    r.title = title_;
    // The report is kept in pieces, so it grows without being copied.
    if (report_.empty() || report_.back().size() > report_piece - 1024) {
      report_.emplace_back();
      report_.back().reserve(report_piece);
    }
    append_event_report(report_.back(), r);
  }

  EventImporter events_;
  ImportWriter& writer_;
  long last_;
  EventMemlets memlets_;
  Refusal refusal_;
  TextScratch scratch_;
  std::string record_, title_;
  MemletRecord area_;
  static constexpr std::size_t report_piece = 64 * 1024;
  std::vector<std::string> report_;
  // The UIDs of the rules imported, hashed: one that two share only makes
  // the pass start again when it need not. Sorted when looked in.
  std::vector<std::size_t> rules_;
  std::size_t sorted_ = 0;
  std::set<std::string, std::less<>> overrides_;  // UIDs of the overrides met
  ImportTotals totals_;
};

// The facts of the whole file, in a pass that only reads.
FileFacts facts_of(IcsReader& reader) {
  FileFacts f;
  IcsEvent e;
  while (reader.next_event(e))
    if (e.recurrence_id.present() && e.uid.present()) f.overridden.emplace(e.uid.value);
  f.zones = reader.zones();
  f.complete = true;
  return f;
}

}  // namespace

int run_import(FileLayer& files, Clock& clock, LocalZone& zone, const ImportOptions& o, std::ostream& out,
               std::ostream& err) {
  std::string path = o.file;
  if (path.empty() && !remembered_file_path(files, path, err)) return 2;
  CalendarFile calendar(files, o.calendar);
  if (calendar.error() != 0) {
    err << "gomemlet-tool: " << o.calendar << ": cannot be read (" << std::strerror(calendar.error()) << ")\n";
    return 2;
  }
  KeyedFile file(files, Durability::synced);
  Target target;
  if (!open_target(files, file, o, path, clock, target, err)) return 2;

  auto writer_for = [&]() {
    return o.dry_run       ? no_writer()
           : target.exists ? existing_file_writer(file, path, target.control_record)
                           : new_file_writer(files, path, target.century);
  };
  std::unique_ptr<ImportWriter> writer = writer_for();
  auto pass = std::make_unique<ImportPass>(target.century, zone, *writer, target.last_number);
  long calendars = 0, todos = 0, journals = 0;
  auto read_with = [&](const FileFacts& facts) {
    calendar.rewind();
    UnfoldedLines lines(calendar.source());
    IcsReader reader(lines);
    const bool done = pass->run(reader, facts);
    calendars = reader.calendars();
    todos = reader.todos();
    journals = reader.journals();
    return done;
  };
  if (!read_with(FileFacts{}) && calendar.error() == 0) {
    // Start again, knowing the whole file.
    writer->abandon();
    calendar.rewind();
    UnfoldedLines lines(calendar.source());
    IcsReader reader(lines);
    const FileFacts facts = facts_of(reader);
    writer = writer_for();
    pass = std::make_unique<ImportPass>(target.century, zone, *writer, target.last_number);
    read_with(facts);
  }
  if (calendar.error() != 0) {
    writer->abandon();
    err << "gomemlet-tool: " << o.calendar << ": cannot be read to its end (" << std::strerror(calendar.error())
        << "); nothing written\n";
    return 2;
  }
  if (calendars == 0) {
    writer->abandon();
    err << "gomemlet-tool: " << o.calendar << ": is not an iCalendar file (no BEGIN:VCALENDAR)\n";
    return 2;
  }
  ImportPass& importer = *pass;
  ImportTotals& totals = importer.totals();
  totals.file = path;
  totals.todos = todos;
  totals.journals = journals;
  int code = totals.refused > 0 ? 1 : 0;
  if (o.dry_run) {
    totals.not_written = "a dry run";
  } else if (o.all_or_nothing && totals.refused > 0) {
    totals.not_written = "--all-or-nothing, and " + std::to_string(totals.refused) + " refused";
  } else if (totals.memlets == 0) {
    totals.not_written = "no memlet came in";
  }
  if (!totals.not_written.empty()) {
    writer->abandon();
  } else if (const int written = writer->finish(six_digits(importer.last_number()), err); written != 0) {
    totals.not_written = "the file could not take them (see above)";
    code = written;
  }
  std::string last;
  append_import_totals(last, totals);
  importer.write_report(out);
  out << last;
  out.flush();
  return code;
}

}  // namespace gm::tool
