#pragma once
// The dump: a stable text form of a memlet file, one line per memlet after
// a header line (docs/gomemlet-tool.md describes it).
//
//   GO-MEMLET DUMP 1 LAST 000123
//   000001<TAB>09:30<TAB>MON2<TAB>12/25/^^<TAB>line 1<TAB>...<TAB>line 8
//
// A blank time or day field is "-". Each description line has its trailing
// blanks dropped. In every field a backslash is "\\", a tab "\t", and any
// byte below 32, 127 or above 127 is "\xHH" (two upper-case hex digits).
#include <string>
#include <string_view>

namespace gm::tool {

inline constexpr std::string_view dump_header_prefix = "GO-MEMLET DUMP 1 LAST ";

std::string dump_header(std::string_view last_number);
// A stored memlet record (at least 29 characters) as its dump line,
// without the line end.
std::string dump_line(std::string_view record);
// The same, appended to out.
void append_dump_line(std::string& out, std::string_view record);

// The last number of a header line, or a problem.
bool parse_dump_header(std::string_view line, std::string& last_number, std::string& problem);
// The stored record of a dump line; false with the first problem found.
// The fields are then checked as the entry screens check them.
bool parse_dump_line(std::string_view line, std::string& record, std::string& problem);

std::string escape_field(std::string_view bytes);
void append_escaped(std::string& out, std::string_view bytes);
bool unescape_field(std::string_view text, std::string& bytes);

}  // namespace gm::tool
