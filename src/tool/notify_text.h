#pragma once
// An announcement as notify writes it, and the command line it gives the
// program of --exec.
#include <string>
#include <vector>

#include "tool/notify_notifier.h"

namespace gm::tool {

// "2027-01-15 09:30  000012  DENTIST", with "  late" behind a late one.
std::string announcement_line(const Announcement& a);

// The program and its arguments with {date}, {time}, {number} and {text}
// replaced in each argument; when no argument holds any of them, the four
// values follow the arguments instead. The program's name is taken as it is.
std::vector<std::string> exec_arguments(const std::vector<std::string>& exec, const Announcement& a);

}  // namespace gm::tool
