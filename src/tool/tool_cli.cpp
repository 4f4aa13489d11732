/*
 * Turns the words of a command line into one call of a run_ function, whose result becomes the
 * exit code. run_tool copies argv into strings, picks the words to print should memory run out,
 * and hands over to run_command. That looks for the two lone options first, then for one command
 * name after another. The branches for agenda, import and ics read their options in a loop and
 * call their command only when the whole line has been read, while notify passes its words on
 * unread.
 */
#include <charconv>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "tool/tool_commands.h"

namespace gm::tool {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be visible in this file alone.
const std::string_view tool_version = GOMEMLET_VERSION;

namespace {

constexpr std::string_view usage =
    "usage: gomemlet-tool COMMAND [OPTIONS] FILE\n"
    "  verify FILE         check a memlet file without changing it\n"
    "  dump FILE           every memlet as one line of text\n"
    "  load FILE < DUMP    build a new memlet file from a dump\n"
    "  ics [--until YYYY] FILE\n"
    "                      the memlets as an iCalendar; --until ends the\n"
    "                      memlets of every year with that year\n"
    "  agenda [--from YYYY-MM-DD] [--days N] [--brief] [FILE]\n"
    "                      the things to do of N days (1 to 366) from the date\n"
    "                      (today); FILE: the one named in ./GOMEMLET.CTL\n"
    "  notify [--before MINUTES] [--day-start HH:MM] [--catch-up] [--wait-for-file]\n"
    "         [--exec PROGRAM [ARG...] --] [FILE]\n"
    "                      runs until ended, announcing each memlet of the day\n"
    "                      at its time (MINUTES, 0 to 1440, earlier), untimed\n"
    "                      ones at HH:MM (08:00); --exec runs PROGRAM for each\n"
    "                      with {date} {time} {number} {text} in its ARGs\n"
    "  century FILE [19|20]\n"
    "                      the file's century (19: years 86-99 are 1986-1999;\n"
    "                      20: years 00-99 are 2000-2099), or change it\n"
    "  import [--dry-run] [--all-or-nothing] [--century 19|20]\n"
    "         FILE.ics [MEMLET-FILE]\n"
    "                      the events of an iCalendar file as memlets, each\n"
    "                      exactly or refused with its reason; MEMLET-FILE: the\n"
    "                      one named in ./GOMEMLET.CTL; a new one is made in the\n"
    "                      century given (today's)\n"
    "  --help, --version\n"
    "The manual is gomemlet-tool(1) (docs/gomemlet-tool.1); docs/gomemlet-tool.md\n"
    "has the formats.\n";

int bad_usage(std::ostream& err) {
  err << usage;
  return 2;
}

int run_command(FileLayer& files, WatchClock& clock, const std::vector<std::string>& args, std::istream& in,
                std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && args[0] == "--help") {
    out << usage;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    out << "gomemlet-tool " << tool_version << "\n";
    return 0;
  }
  // From here on args[0] exists, so the loops below can start at index 1.
  if (args.empty()) return bad_usage(err);
  const std::string& command = args[0];

  if (command == "agenda") {
    AgendaOptions options;
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::string& a = args[i];
      // The next word is taken as the value whatever it looks like: "--days --brief" sets days to
      // "--brief" and leaves brief false. As the last word, "--days" has no value, fails this test
      // and ends in the usage text through the test for a leading dash. The values go to
      // run_agenda as text.
      if ((a == "--from" || a == "--days") && i + 1 < args.size()) {
        (a == "--from" ? options.from : options.days) = args[++i];
      } else if (a == "--brief") {
        options.brief = true;
      } else if (a.starts_with("-") || !options.file.empty()) {
        return bad_usage(err);
      } else {
        options.file = a;
      }
    }
    return run_agenda(files, clock, options, out, err);
  }

  if (command == "notify") {
    // The command reads its own options, so it gets a view of the words behind "notify"; args owns
    // them and outlives the call. A negative code means they made no command line and is turned
    // into the usage text here, never returned as an exit code.
    const int code = run_notify_command(files, clock, std::span(args).subspan(1), out, err);
    return code < 0 ? bad_usage(err) : code;
  }

  if (command == "import") {
    ImportOptions options;
    std::vector<std::string> names;
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::string& a = args[i];
      if (a == "--dry-run") {
        options.dry_run = true;
      } else if (a == "--all-or-nothing") {
        options.all_or_nothing = true;
      } else if (a == "--century" && i + 1 < args.size()) {
        const std::string& c = args[++i];
        if (c != "19" && c != "20") {
          err << "gomemlet-tool: --century " << c << ": give 19 (1986 to 1999) or 20 (2000 to 2099)\n";
          return 2;
        }
        options.century = c == "19" ? 19 : 20;
      } else if (a.starts_with("-") || names.size() == 2) {
        // Options may stand before, between or behind the names, since the names are told apart
        // only by their order: the calendar first, then the memlet file. A third name is refused.
        return bad_usage(err);
      } else {
        names.push_back(a);
      }
    }
    if (names.empty()) return bad_usage(err);
    options.calendar = names[0];
    if (names.size() == 2) options.file = names[1];
    SystemLocalZone zone;
    return run_import(files, clock, zone, options, out, err);
  }

  if (command == "ics") {
    int until = 0;
    std::string path;
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::string& a = args[i];
      if (a == "--until" && i + 1 < args.size()) {
        const std::string& y = args[++i];
        // from_chars stops at the first character that is no digit, so "20x6" gives 20 with end
        // short of the string, and "2x" fails on its length too. The length test also keeps out
        // "02030", which would pass as 2030. Without --until the year stays 0, which run_ics takes
        // as no end.
        const auto [end, ec] = std::from_chars(y.data(), y.data() + y.size(), until);
        if (y.size() != 4 || ec != std::errc() || end != y.data() + y.size() || until < 1986 || until > 9999) {
          err << "gomemlet-tool: --until " << y << ": give a year from 1986 to 9999\n";
          return 1;
        }
      } else if (a.starts_with("-") || !path.empty()) {
        return bad_usage(err);
      } else {
        path = a;
      }
    }
    if (path.empty()) return bad_usage(err);
    return run_ics(files, path, out, err, until);
  }

  if (command == "century") {
    if (args.size() < 2 || args.size() > 3 || args[1].starts_with("-")) return bad_usage(err);
    // Stays empty when only the file is named, which makes run_century tell the century instead of
    // changing it.
    std::optional<Century> to;
    if (args.size() == 3) {
      if (args[2] != "19" && args[2] != "20") return bad_usage(err);
      to = args[2] == "20" ? Century::c20 : Century::c19;
    }
    return run_century(files, args[1], to, out, err);
  }

  // The three commands left take exactly one file and no options. An unknown command is caught
  // here as well, so the last return can only mean load.
  if (args.size() != 2 || args[1].starts_with("-") ||
      (command != "verify" && command != "dump" && command != "load"))
    return bad_usage(err);
  const std::string& path = args[1];
  if (command == "verify") return run_verify(files, path, out, err);
  if (command == "dump") return run_dump(files, path, out, err);
  return run_load(files, path, in, out, err);
}

}  // namespace

int run_tool(FileLayer& files, WatchClock& clock, int argc, const char* const* argv, std::istream& in,
             std::ostream& out, std::ostream& err) {
  // Set outside the try because args is gone by the time the handler runs. It views string
  // literals, so neither choosing the text nor printing it needs a string allocated.
  std::string_view left = "stopped, the output is incomplete";
  try {
    // Skips the program's name. With argc 0 both ends of the range are argv, so args is empty and
    // the usage text follows. The copy stands inside the try because it allocates too.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (!args.empty() && (args[0] == "load" || args[0] == "import")) left = "nothing written";
    if (!args.empty() && args[0] == "century") left = "the file is unchanged";
    return run_command(files, clock, args, in, out, err);
  } catch (const std::bad_alloc&) {
    // Everything the command held is given back by now, the unfinished
    // file of a load or a change of century removed with it.
    err << "gomemlet-tool: out of memory; " << left << "\n";
    return 2;
  }
}

}  // namespace gm::tool
