/*
 * Writes a memlet file to a stream as one iCalendar calendar. Each record after the control record
 * becomes an event or is reported on err and left out; the text is gathered whole and written at
 * the end. The result is 2 when the file does not open, 1 when a record was unusable or the output
 * failed, and otherwise 0.
 */
#include <sys/stat.h>

#include <ctime>
#include <ostream>

#include "keyed_file/keyed_file.h"
#include "platform/cp437.h"
#include "records/memlet_record.h"
#include "tool/file_century.h"
#include "tool/ics_export.h"
#include "tool/open_memlet_file.h"
#include "tool/tool_commands.h"

namespace gm::tool {
namespace {

std::string base_name(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file's last change, as a UTC date-time: stable for an unchanged file.
std::string dtstamp_of(const std::string& path) {
  struct stat st;
  // When stat fails the time is 0, which gives 19700101T000000Z.
  std::time_t t = ::stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char out[32];
  std::strftime(out, sizeof out, "%Y%m%dT%H%M%SZ", &tm);
  return out;
}

// The record's fields in a note are shown as the report shows them.
std::string date_of(const MemletRecord& m) {
  return cp437_to_utf8(m.date_month.str() + "/" + m.date_day.str() + "/" + m.date_year.str());
}

}  // namespace

int run_ics(FileLayer& files, const std::string& path, std::ostream& out, std::ostream& err,
            int until_year) {
  KeyedFile file(files, Durability::scratch);
  if (!open_memlet_file_input(file, path, err)) return 2;
  const IcsCalendar calendar;
  // Has to come before start_greater: it reads the control record, and so moves the position the
  // loop reads on from.
  const Century century = file_century(file);
  const std::string uid_name = base_name(path);
  const std::string dtstamp = dtstamp_of(path);
  std::string text = ics_calendar_begin();
  std::string record;
  int problems = 0;
  MemletRecord memlet;
  (void)file.start_greater(control_record_key);
  while (file.read_next(record).ok()) {
    const std::string key = cp437_to_utf8(record.substr(0, memlet_key_length));
    // Checked before load; a record of exactly fixed_length is refused too.
    if (record.size() <= MemletRecord::fixed_length) {
      err << "gomemlet-tool: " << path << ": record " << key << " is too short to be a memlet; left out\n";
      ++problems;
      continue;
    }
    memlet.load(record);
    if (!has_ics_number(memlet)) {
      err << "gomemlet-tool: " << path << ": record " << key << " is not numbered with six digits; left out\n";
      ++problems;
      continue;
    }
    const auto event = ics_event(memlet, calendar, uid_name, dtstamp, until_year, century);
    if (!event) {
      // Three characters of weekday and one of week; when all four are blank the message leaves
      // them out.
      const std::string day_field = cp437_to_utf8(memlet.weekday.str() + memlet.week_of_month.str());
      err << "gomemlet-tool: " << path << ": memlet " << key << " ("
          << (day_field == "    " ? "" : day_field + " ") << date_of(memlet)
          << ") falls on no day from " << first_year_of(century) << " to " << (until_year != 0 && memlet.date_year == "^^" ? until_year : agenda_last_year)
          << "; left out\n";
      // Not counted in problems: the record is sound, so the result can still be 0.
      continue;
    }
    text += *event;
  }
  text += ics_calendar_end();
  out << text;
  out.flush();
  // The flush above comes first so that a write failing only then still gives 1.
  return problems == 0 && out ? 0 : 1;
}

}  // namespace gm::tool
