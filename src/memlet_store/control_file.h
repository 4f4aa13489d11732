#pragma once
// GOMEMLET.CTL, the one-line text file in the current directory that
// remembers the memlet file's name from one run to the next. The program
// reads and writes it, the companion tool reads it; both through here.
#include <string_view>

#include "keyed_file/file_layer.h"
#include "records/field.h"

namespace gm {

inline constexpr std::string_view control_file_name = "GOMEMLET.CTL";

struct RememberedName {
  // The name to offer: blank when there is no control file, its first line
  // is empty, or its name cannot be offered exactly.
  Field<30> name;
  // The first line holds a name that the 30-character field cannot show as
  // it is: longer than 30 characters, or with a control byte (a tab, a NUL).
  // Offering what is left of it would open or create another file.
  bool unusable = false;
};

// The first line, up to CR, LF, a code 26 end-of-file mark or the end of
// the file, without its trailing blanks. A line that is UTF-8 throughout,
// every character one of code page 437, is read as UTF-8; any other line is
// taken as the code page 437 bytes an older build wrote.
RememberedName read_control_file(FileLayer& files);

// Makes the control file one line: `path`, the name the memlet file has on
// disk, ended by CR LF. The control file holds the old line or the new one
// at every moment, after a kill or a power cut too. False when it could not
// be written. Leftover temporaries of earlier writes are removed first.
bool write_control_file(FileLayer& files, std::string_view path);

// Whether `name` (a bare name) is one of the temporaries of those writes,
// which the next write removes when their writer is gone.
bool is_control_file_temporary(std::string_view name);

}  // namespace gm
