#pragma once
// The program's arguments: none to run, --help or --version to ask about it.
#include <string_view>

namespace gm {

enum class CommandLine { run, help, version, misuse };

CommandLine read_command_line(int argc, const char* const* argv);
// What the program is and how it is used, for --help (and, on standard
// error, for an argument it does not know).
std::string_view usage_text();
// "gomemlet " and the version, one line.
std::string_view version_text();

}  // namespace gm
