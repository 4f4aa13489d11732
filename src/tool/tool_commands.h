#pragma once
// The commands of gomemlet-tool. Each returns the exit code: 0 done and
// clean, 1 problems found (or bad input), 2 the file could not be opened
// (missing, held by the program, refused) or, for load, already exists.
#include <iosfwd>
#include <string>

#include "keyed_file/file_layer.h"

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
// noted on err and left out.
int run_ics(FileLayer& files, const std::string& path, std::ostream& out, std::ostream& err);

// The command line: gomemlet-tool verify|dump|load|ics FILE.
int run_tool(FileLayer& files, int argc, const char* const* argv, std::istream& in, std::ostream& out,
             std::ostream& err);

}  // namespace gm::tool
