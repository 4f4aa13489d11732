/*
 * Runs the agenda command: it settles the run of days, finds and opens the memlet file, feeds its
 * records to an Agenda and has that write the brief or the full form. The options are checked
 * before the file is touched, and nothing goes to the output until reading has reached the end of
 * the file. The result is 1 for a bad date or day count or failed output, 2 when the file is not
 * named, opened or read through.
 */
#include <charconv>
#include <ostream>

#include "keyed_file/keyed_file.h"
#include "records/memlet_record.h"
#include "tool/agenda.h"
#include "tool/open_memlet_file.h"
#include "tool/remembered_file.h"
#include "tool/tool_commands.h"

namespace gm::tool {
namespace {

namespace chr = std::chrono;

// Agenda's sort packs a day's position and a time rank into 24 bits and asserts that this holds
// for 366 days, so a higher limit has to be checked there too.
constexpr int max_agenda_days = 366;

std::string iso(chr::sys_days d) {
  const chr::year_month_day ymd{d};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return text;
}

}  // namespace

int run_agenda(FileLayer& files, Clock& clock, const AgendaOptions& options, std::ostream& out,
               std::ostream& err) {
  chr::sys_days first;
  if (options.from.empty()) {
    const CalendarDate today = clock.today();
    first = chr::sys_days{chr::year{today.year} / today.month / today.day};
  } else if (const auto parsed = parse_iso_date(options.from)) {
    first = *parsed;
  } else {
    err << "gomemlet-tool: --from " << options.from << ": not a date that exists, as YYYY-MM-DD\n";
    return 1;
  }
  int count = 0;
  const std::string& n = options.days;
  // Parsing stops at the first character that is no digit: "7x" gives 7 but leaves end short of
  // the text's end, so it is refused, as is a number too large for int.
  const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), count);
  if (n.empty() || ec != std::errc() || end != n.data() + n.size() || count < 1 || count > max_agenda_days) {
    err << "gomemlet-tool: --days " << n << ": give a number of days from 1 to " << max_agenda_days << "\n";
    return 1;
  }
  // The first day counts: 3 days from 2026-12-30 end on 2027-01-01.
  const chr::sys_days last = first + chr::days{count - 1};
  const chr::sys_days lowest = chr::year{agenda_first_year} / 1 / 1;
  const chr::sys_days highest = chr::year{agenda_last_year} / 12 / 31;
  if (first < lowest || last > highest) {
    err << "gomemlet-tool: " << iso(first) << " to " << iso(last) << ": the agenda knows the years "
        << agenda_first_year << " to " << agenda_last_year << " only\n";
    return 1;
  }

  std::string path = options.file;
  if (path.empty() && !remembered_file_name(files, path)) {
    err << "gomemlet-tool: no FILE given, and no GOMEMLET.CTL here naming the memlet file\n";
    return 2;
  }
  KeyedFile file(files, Durability::scratch);
  if (!open_memlet_file_input(file, path, err)) return 2;

  Agenda agenda(agenda_days(first, count));
  std::string record;
  (void)file.start_greater(control_record_key);
  FileStatus s;
  while ((s = file.read_next(record)).ok()) agenda.add(record);
  // Any status but end of file stops the command here, so a partly read file never yields an
  // agenda that looks complete.
  if (!s.end_of_file()) {
    err << "gomemlet-tool: " << path << ": cannot be read to its end (status " << s.text()
        << "); see verify\n";
    return 2;
  }
  if (options.brief) {
    agenda.write_brief(out);
  } else {
    agenda.write_report(out);
  }
  // Flushed before the stream is tested, so that a write failing only now still gives 1.
  out.flush();
  return out ? 0 : 1;
}

}  // namespace gm::tool
