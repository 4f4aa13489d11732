#pragma once
// The commands of gomemlet-tool. Each returns the exit code: 0 done and
// clean, 1 problems found (or bad input), 2 the file could not be opened
// (missing, held by the program, refused) or, for load, already exists.
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keyed_file/file_layer.h"
#include "platform/clock.h"
#include "records/century.h"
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

// Without `to`, the file's century on out. With it, makes the file one of
// that century, under the exclusive lock and all at once: the new file is
// written aside, with the control record's mark and the format level of
// the century, and renamed in; out tells how many memlets with a year of
// their own now mean another year. Century 19 is refused (1), naming them,
// while a memlet has a year 00 to 85.
int run_century(FileLayer& files, const std::string& path, std::optional<Century> to, std::ostream& out,
                std::ostream& err);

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

// Announces each memlet of today at its time until SIGTERM or SIGINT (0);
// the words after "notify" as its options. -1 when they are not a command
// line; 2 when FILE cannot be read at the start (see --wait-for-file).
int run_notify_command(FileLayer& files, WatchClock& clock, std::span<const std::string> args, std::ostream& out,
                       std::ostream& err);

// The project's one version (CMake's project(VERSION)), which the program
// prints too.
extern const std::string_view tool_version;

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

// The command line (--help, --version, or a command and its arguments);
// anything else prints the usage on err and gives 2.
int run_tool(FileLayer& files, WatchClock& clock, int argc, const char* const* argv, std::istream& in,
             std::ostream& out, std::ostream& err);

}  // namespace gm::tool
