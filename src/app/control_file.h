#pragma once
// GOMEMLET.CTL, the one-line text file that remembers the memlet file's
// name from one run to the next.
#include <string>
#include <string_view>

#include "records/field.h"

namespace gm {

inline constexpr std::string_view control_file_name = "GOMEMLET.CTL";

// The first line of the control file, or spaces when there is none. The
// line is UTF-8; a control file written in code page 437 reads as well.
Field<30> read_control_file();
// Replaces the control file by one line, the name without its trailing
// spaces in UTF-8, ended by CR LF. False when it could not be written.
bool write_control_file(const Field<30>& memlet_file_name);

// The name without its trailing spaces, in code page 437.
std::string_view trimmed_name(const Field<30>& memlet_file_name);
// The name as the file system sees it: trimmed, in UTF-8.
std::string memlet_file_path(const Field<30>& memlet_file_name);

}  // namespace gm
