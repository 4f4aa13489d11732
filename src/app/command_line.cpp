/*
 * Maps the argument list to one of four outcomes and supplies the fixed texts for two of them.
 * main acts on the result before it looks at the terminal, so help and version also work through a
 * pipe.
 */
#include "app/command_line.h"

#include <string>

namespace gm {

CommandLine read_command_line(int argc, const char* const* argv) {
  if (argc <= 1) return CommandLine::run;
  // Two or more arguments are misuse even if each is known, as in "--help --version".
  if (argc > 2) return CommandLine::misuse;
  const std::string_view argument = argv[1];
  if (argument == "--help") return CommandLine::help;
  if (argument == "--version") return CommandLine::version;
  return CommandLine::misuse;
}

std::string_view usage_text() {
  return "usage: gomemlet [--help | --version]\n"
         "GO-MEMLET keeps a file of reminders (memlets) and lists the things to do by\n"
         "day, on a full screen of at least 80 columns by 25 rows. Start it without\n"
         "arguments in a terminal; it asks for the name of the memlet file.\n"
         "It works in the current directory, with these files:\n"
         "  GOMEMLET.CTL  remembers the memlet file's name\n"
         "  GOMEMLET.HLP  the help text shown by F1 (supplied with the program)\n"
         "  GOMEMLET.WRK  made anew for every listing\n"
         "  PRN           receives the listings sent to the printer\n"
         "The manual: man gomemlet\n";
}

// GOMEMLET_VERSION must be a quoted literal, since it is joined to its neighbours at compile time.
std::string_view version_text() { return "gomemlet " GOMEMLET_VERSION "\n"; }

}  // namespace gm
