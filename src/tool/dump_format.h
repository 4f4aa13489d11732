#pragma once
// The dump: a stable text form of a memlet file, one line per memlet after
// a header line (docs/gomemlet-tool.md describes it).
//
//   GO-MEMLET DUMP 2 LAST 000123
//   000001<TAB>09:30<TAB>MON2<TAB>12/25/^^<TAB>line 1<TAB>...<TAB>line 8
//
// A blank time or day field is "-". Each description line has its trailing
// blanks dropped. The text is UTF-8: each code page 437 character above 127
// is written as its Unicode character. In every field a backslash is "\\",
// a tab "\t", and any other byte below 32, or 127, is "\xHH" (two
// upper-case hex digits). Version 1, which load still reads, was ASCII
// only: every byte below 32 or above 126 was "\xHH".
//
// A century-20 file is dumped as version 3, the lines of version 2 under
// the header "GO-MEMLET DUMP 3 LAST 000123 CENTURY 20": a tool that knows
// only versions 1 and 2 refuses it rather than load its years as 19YY. A
// century-19 file stays version 2, which every tool loads.
#include <cstddef>
#include <string>
#include <string_view>

#include "records/century.h"
#include "records/memlet_record.h"

namespace gm::tool {

inline constexpr int dump_version = 2;
inline constexpr int century_dump_version = 3;
inline constexpr std::string_view dump_header_start = "GO-MEMLET DUMP ";

// The longest line a dump can hold, its carriage return included: every
// byte of the 21 fixed characters and of eight full description lines
// given as a four-byte \xHH (no other form of a byte is longer), the two
// slashes of the date and the eleven tabs. A longer line is no dump line.
inline constexpr std::size_t max_dump_line = (6 + 5 + 4 + 6 + 8 * 50) * 4 + 2 + 11 + 1;

// The header of a dump of a file of the century: version 2, or version 3
// with the century.
std::string dump_header(std::string_view last_number, Century century = Century::c19);
// Writes the dump lines of one record after another.
class DumpLineWriter {
 public:
  // A stored memlet record (at least 29 characters) as its dump line,
  // without the line end, appended to out.
  void append(std::string& out, std::string_view record);

 private:
  MemletRecord fixed_;  // the record's fixed part, in its fields; made once, as a line costs little more
};
// The same for one record alone.
void append_dump_line(std::string& out, std::string_view record);
std::string dump_line(std::string_view record);

// What a header line tells: its version (1 to 3), the last number given,
// and the century of the file (19 for versions 1 and 2).
struct DumpHeader {
  int version = dump_version;
  std::string last_number;
  Century century = Century::c19;
};
// The header of a line, or false with a problem.
bool parse_dump_header(std::string_view line, DumpHeader& header, std::string& problem);
// The stored record of a dump line of the given version; false with the
// first problem found. The fields are then checked as the entry screens
// check them, the year by the century.
bool parse_dump_line(std::string_view line, int version, std::string& record, std::string& problem,
                     Century century = Century::c19);

// One field's bytes as dump text, and back (version 2).
void append_escaped(std::string& out, std::string_view bytes);
std::string escape_field(std::string_view bytes);

}  // namespace gm::tool
