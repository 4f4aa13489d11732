#pragma once
// The commands of gomemlet-tool. Each returns the exit code: 0 done and
// clean, 1 problems found (or bad input), 2 the file could not be opened
// (missing, held by the program, refused) or, for load, already exists.
#include <iosfwd>
#include <string>
#include <string_view>

#include "keyed_file/file_layer.h"
#include "platform/clock.h"
#include "platform/local_zone.h"

namespace gm::tool {

// Checks the file without changing it: the log entries, the control
// record, every record's layout and fields. Problems and a summary on out.
int run_verify(FileLayer& files, const std::string& path, std::ostream& out, std::ostream& err);
// The header line and one line per memlet on out.
int run_dump(FileLayer& files, const std::string& path, std::ostream& out, std::ostream& err);
// A new memlet file from a dump on in; nothing is written unless every
// line is good, and an existing file is never touched.
int run_load(FileLayer& files, const std::string& path, std::istream& in, std::ostream& out,
             std::ostream& err);
// The memlets as an iCalendar on out; memlets that fall on no day are
// noted on err and left out. A memlet of a wildcard year recurs without
// end, or up to the end of until_year when it is given (not 0).
int run_ics(FileLayer& files, const std::string& path, std::ostream& out, std::ostream& err,
            int until_year = 0);

struct AgendaOptions {
  std::string from;        // YYYY-MM-DD; empty: today
  std::string days = "1";  // how many days, 1 to 366
  bool brief = false;
  std::string file;        // empty: the one named in GOMEMLET.CTL
};
// The things to do of each day, read only under the shared lock. 1 for a
// bad date or count, 2 when the file cannot be opened or read.
int run_agenda(FileLayer& files, Clock& clock, const AgendaOptions& options, std::ostream& out,
               std::ostream& err);

struct ImportOptions {
  std::string calendar;        // the iCalendar file
  std::string file;            // the memlet file; empty: the one named in GOMEMLET.CTL
  bool dry_run = false;        // report what would come in, write nothing
  bool all_or_nothing = false; // write nothing when any event is refused
  int century = 0;             // 19 or 20 for a new file; 0: today's
};
// The events of an iCalendar file as memlets, each exactly or refused with
// its reason; a report line per event and the totals on out. 1 when any
// event was refused, 2 when a file cannot be read, opened or written.
int run_import(FileLayer& files, Clock& clock, LocalZone& zone, const ImportOptions& options, std::ostream& out,
               std::ostream& err);

inline constexpr std::string_view tool_version = "1.1";

// The command line (--help, --version, or a command and its arguments);
// anything else prints the usage on err and gives 2.
int run_tool(FileLayer& files, Clock& clock, int argc, const char* const* argv, std::istream& in,
             std::ostream& out, std::ostream& err);

}  // namespace gm::tool
