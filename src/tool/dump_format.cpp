#include "tool/dump_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/cp437.h"
#include "records/field.h"
#include "records/field_rules.h"
#include "records/memlet_record.h"
#include "tool/memlet_check.h"
#include "tool/text_scan.h"

namespace gm::tool {
namespace {

// A line's fields: number, time, day field and date, then the description lines.
constexpr std::size_t head_fields = 4;
constexpr std::size_t fields_per_line = head_fields + description_line_count;
constexpr char hex[] = "0123456789ABCDEF";

std::string field_name(std::size_t field) {
  static constexpr const char* names[head_fields] = {"number", "time", "day field", "date"};
  return field < head_fields ? names[field] : "description line " + std::to_string(field - head_fields + 1);
}

// ---- Writing a line

// The longest line of a record whose every byte is written as it is.
constexpr std::size_t longest_copied_line = 6 + 5 + 4 + 8 + head_fields - 1 + description_line_count * (1 + description_line_width);

// The fields of such a record, copied whole into a line (of
// longest_copied_line bytes, kept apart from this, so that the place of the
// next byte stays in a register while the fields are copied).
class CopiedFields {
 public:
  explicit CopiedFields(char* line) : p_(line) {}
  void field(std::string_view bytes) {
    // An empty field (a line past the description's end) may have no data.
    if (bytes.empty()) return;
    std::memcpy(p_, bytes.data(), bytes.size());
    p_ += bytes.size();
  }
  void mark(char c) { *p_++ = c; }
  char* end() const { return p_; }

 private:
  char* p_;
};

// The fields of any record, each byte in its dump form.
class EscapedFields {
 public:
  explicit EscapedFields(std::string& out) : out_(out) {}
  void field(std::string_view bytes) { append_escaped(out_, bytes); }
  void mark(char c) { out_ += c; }

 private:
  std::string& out_;
};

// Whether a time or a day field (at most five characters) is left blank.
bool blank(std::string_view bytes) { return std::memcmp(bytes.data(), "     ", bytes.size()) == 0; }

template <typename Fields>
void field_or_dash(Fields& out, std::string_view bytes) {
  if (blank(bytes)) {
    out.mark('-');
  } else {
    out.field(bytes);
  }
}

// The layout of a dump line: the number, the time and the day field ("-"
// when blank), the date as MM/DD/YY and the eight description lines, each
// without its trailing blanks, separated by tabs.
template <typename Fields>
void lay_out(const MemletRecord& fixed, std::string_view description, Fields& out) {
  out.field(fixed.memlet_number.view());
  out.mark('\t');
  field_or_dash(out, fixed.time());
  out.mark('\t');
  field_or_dash(out, fixed.day_field());
  out.mark('\t');
  out.field(fixed.date_month.view());
  out.mark('/');
  out.field(fixed.date_day.view());
  out.mark('/');
  out.field(fixed.date_year.view());
  for (std::size_t k = 0; k < description_line_count; ++k) {
    out.mark('\t');
    out.field(trim_right(description_line(description, k)));
  }
}

// ---- Reading a line

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A line's fields as they are read: the four before the description as
// given (up to head_room bytes of each), the description lines straight
// into their places in a record's description area.
struct ReadFields {
  static constexpr std::size_t head_room = 8;
  char head[head_fields][head_room];
  std::size_t length[fields_per_line] = {};
  bool too_long[fields_per_line] = {};
  bool escaped_byte = false;  // a byte came from an escape: the full check looks

  std::string_view head_field(std::size_t f) const { return std::string_view(head[f], length[f]); }
  // Whether head field f is given whole and is text.
  bool head_is(std::size_t f, std::string_view text) const { return !too_long[f] && head_field(f) == text; }
  bool head_has_length(std::size_t f, std::size_t n) const { return !too_long[f] && length[f] == n; }
};

// What a byte that ends a plain run stands for: the byte, and how many of
// the line's bytes it takes; or, taking none, the problem, to follow the
// field's name.
struct SpecialByte {
  char byte = 0;
  std::size_t taken = 0;
  bool escaped = false;
  std::string problem;
};

// The escape at `at`: "\\", "\t" or "\xHH".
SpecialByte read_escape(std::string_view line, std::size_t at) {
  const std::string_view e = line.substr(at + 1, 3);
  if (!e.empty() && (e[0] == '\\' || e[0] == 't')) return {e[0] == 't' ? '\t' : '\\', 2, true, {}};
  if (e.size() == 3 && e[0] == 'x' && hex_value(e[1]) >= 0 && hex_value(e[2]) >= 0)
    return {static_cast<char>(hex_value(e[1]) * 16 + hex_value(e[2])), 4, true, {}};
  return {0, 0, false, " has a bad escape"};
}

// The UTF-8 character at `at`, which must have a code page 437 form.
SpecialByte read_character(std::string_view line, std::size_t at) {
  char32_t cp = 0;
  std::size_t used = 0;
  if (!decode_utf8(line.substr(at), cp, used))
    return {0, 0, false, " is not valid UTF-8 (at byte " + std::to_string(at + 1) + ")"};
  const int mapped = unicode_to_cp437(cp);
  if (mapped != 0) return {static_cast<char>(mapped), used, false, {}};
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
  // A C1 control character is named by its code alone, never sent.
  const std::string shown = cp < 0xA0 ? "" : "\"" + std::string(line.substr(at, used)) + "\" ";
  return {0, 0, false, ": the character " + shown + "(" + code + ") has no code page 437 form"};
}

SpecialByte read_special(std::string_view line, std::size_t at, int version) {
  const auto c = static_cast<unsigned char>(line[at]);
  if (c == '\\') return read_escape(line, at);
  if (c < 128 || version == 1) return {0, 0, false, " has a raw control byte"};
  return read_character(line, at);
}

std::string field_count_problem(std::size_t fields) {
  return std::to_string(fields) + " fields, not " + std::to_string(fields_per_line);
}

// One pass over a line: each run of plain bytes is found by a scan and
// copied whole to its place; only the bytes that end a run are looked at
// one by one. False with the first problem, in the order of the line.
bool read_fields(std::string_view line, int version, ReadFields& f, char* description, std::string& problem) {
  // The field being read, kept apart from f so that it stays in registers
  // while bytes are copied.
  std::size_t field = 0, length = 0, room = ReadFields::head_room;
  bool too_long = false;
  char* dest = f.head[0];
  auto put = [&](const char* from, std::size_t count) {
    const std::size_t fits = std::min(count, room - length);
    std::memcpy(dest + length, from, fits);
    length += fits;
    too_long = too_long || fits < count;
  };
  auto end_field = [&] {
    f.length[field] = length;
    f.too_long[field] = too_long;
  };
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  for (const char* p = begin;;) {
    const char* const run = next_special<true>(p, end);
    put(p, static_cast<std::size_t>(run - p));
    p = run;
    if (p == end) break;
    if (*p == '\t') {
      end_field();
      if (++field == fields_per_line)
        return problem = field_count_problem(static_cast<std::size_t>(std::count(begin, end, '\t')) + 1), false;
      const bool head = field < head_fields;
      dest = head ? f.head[field] : description + (field - head_fields) * description_line_width;
      room = head ? ReadFields::head_room : description_line_width;
      length = 0;
      too_long = false;
      ++p;
      continue;
    }
    const SpecialByte s = read_special(line, static_cast<std::size_t>(p - begin), version);
    if (s.taken == 0) return problem = field_name(field) + s.problem, false;
    f.escaped_byte = f.escaped_byte || s.escaped;
    put(&s.byte, 1);
    p += s.taken;
  }
  end_field();
  if (field + 1 == fields_per_line) return true;
  problem = field_count_problem(field + 1);
  return false;
}

// The forms of the fields before the description, and the description
// lines' lengths.
bool forms_given(const ReadFields& f, std::string& problem) {
  if (!f.head_has_length(0, 6)) return problem = "number is not six characters", false;
  if (!f.head_is(1, "-") && !f.head_has_length(1, 5)) return problem = "time is not \"-\" or HH:MM", false;
  if (!f.head_is(2, "-") && !f.head_has_length(2, 4))
    return problem = "day field is not \"-\" or four characters", false;
  if (!f.head_has_length(3, 8) || f.head[3][2] != '/' || f.head[3][5] != '/')
    return problem = "date is not MM/DD/YY", false;
  for (std::size_t k = 0; k < description_line_count; ++k) {
    if (f.too_long[head_fields + k]) {
      problem = "description line " + std::to_string(k + 1) + " is longer than 50 characters";
      return false;
    }
  }
  return true;
}

// The fields before the description, read back into their places.
void put_fixed_fields(const ReadFields& f, MemletRecord& m) {
  std::memcpy(m.memlet_number.data(), f.head[0], m.memlet_number.width);
  if (!f.head_is(1, "-")) std::memcpy(m.bytes() + offsetof(MemletRecord, time_hour), f.head[1], 5);
  if (!f.head_is(2, "-")) std::memcpy(m.bytes() + offsetof(MemletRecord, weekday), f.head[2], 4);
  const char* const date = f.head[3];  // MM/DD/YY
  std::memcpy(m.date_month.data(), date, 2);
  std::memcpy(m.date_day.data(), date + 3, 2);
  std::memcpy(m.date_year.data(), date + 6, 2);
}

// The description's length: up to the last line given that holds
// anything, its trailing blanks dropped (the lines are blank past what
// they were given).
std::size_t description_length(const ReadFields& f, const Field<400>& description) {
  for (std::size_t k = description_line_count; k-- > 0;) {
    if (f.length[head_fields + k] > 0)
      return trim_right(std::string_view(description.data(), k * description_line_width + f.length[head_fields + k])).size();
  }
  return 0;
}

// The common forms of a record's fixed fields, by the rules the entry
// screens keep: a record that passes is one the full check passes too.
// Anything else goes to the full check, which decides and names the
// problem.
bool common_fixed_fields(const MemletRecord& m, Century century) {
  const char* const number = m.memlet_number.data();
  if (!(is_two_digits(number) && is_two_digits(number + 2) && is_two_digits(number + 4)) ||
      std::memcmp(number, control_record_key.data(), memlet_key_length) == 0)
    return false;
  const bool time_ok = blank(m.time()) ||
                       (m.time_separator[0] == ':' && is_two_digits(m.time_hour.data()) &&
                        time_part_accepted(m.time_hour.view(), hour_below) && is_two_digits(m.time_minute.data()) &&
                        time_part_accepted(m.time_minute.view(), minute_below));
  const bool day_ok = blank(m.day_field()) || (weekday_accepted(m.weekday.view()) && week_accepted(m.week_of_month[0]));
  return time_ok && day_ok && date_part_accepted(m.date_month.view(), month_limits) &&
         date_part_accepted(m.date_day.view(), day_limits) && date_year_accepted(m.date_year.view(), century);
}

// The record's fields as the entry screens store them, or every problem.
bool fields_accepted(const std::string& record, const MemletRecord& m, bool escaped_byte, Century century,
                     std::string& problem) {
  // Without an escape the description holds no control byte, and its
  // length field, reserved blanks and last character were made here.
  if (!escaped_byte && common_fixed_fields(m, century)) return true;
  const std::vector<std::string> problems = check_memlet_record(record, century);
  if (problems.empty()) return true;
  problem = problems.front();
  for (std::size_t i = 1; i < problems.size(); ++i) problem += "; " + problems[i];
  return false;
}

}  // namespace

void append_escaped(std::string& out, std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end) {
    // Bytes before run stand for themselves and are copied in one piece; the byte at run is then
    // translated alone.
    const char* const run = next_special<true>(p, end);
    out.append(p, static_cast<std::size_t>(run - p));
    if (run == end) return;
    const auto c = static_cast<unsigned char>(*run);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      // Tab has to be tested before the control range, or it would be written as \x09.
      out += "\\t";
    } else if (c < 32 || c == 127) {
      out += "\\x";
      // The high half of the byte comes first: 27 is written as \x1B.
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      append_utf8(out, cp437_to_unicode(c));
    }
    p = run + 1;
  }
}

std::string escape_field(std::string_view bytes) {
  std::string out;
  append_escaped(out, bytes);
  return out;
}

std::string dump_header(std::string_view last_number, Century century) {
  const bool twenty = century == Century::c20;
  return std::string(dump_header_start) + std::to_string(twenty ? century_dump_version : dump_version) + " LAST " +
         escape_field(last_number) + (twenty ? " CENTURY 20" : "");
}

void DumpLineWriter::append(std::string& line, std::string_view record) {
  std::memcpy(fixed_.bytes(), record.data(), MemletRecord::fixed_length);
  const std::string_view description = record.substr(MemletRecord::fixed_length);
  // One look at every byte decides whether any needs escaping.
  const char* const end = record.data() + record.size();
  if (next_special<true>(record.data(), end) == end) {
    char copy[longest_copied_line];
    CopiedFields copied(copy);
    lay_out(fixed_, description, copied);
    line.append(copy, static_cast<std::size_t>(copied.end() - copy));
  } else {
    EscapedFields escaped(line);
    lay_out(fixed_, description, escaped);
  }
}

void append_dump_line(std::string& line, std::string_view record) { DumpLineWriter().append(line, record); }

std::string dump_line(std::string_view record) {
  std::string line;
  append_dump_line(line, record);
  return line;
}

bool parse_dump_header(std::string_view line, DumpHeader& header, std::string& problem) {
  const std::string_view form = "GO-MEMLET DUMP 2 LAST NNNNNN";
  if (line.substr(0, dump_header_start.size()) != dump_header_start || line.size() < dump_header_start.size() + 7 ||
      line.substr(dump_header_start.size() + 1, 6) != " LAST ") {
    problem = "not a dump header (\"" + std::string(form) + "\")";
    return false;
  }
  const char v = line[dump_header_start.size()];
  if (v < '1' || v > '0' + century_dump_version) {
    problem = "dump version " + cp437_to_utf8(std::string_view(&v, 1)) + " is not known (1, 2 and 3 are)";
    return false;
  }
  header.version = v - '0';
  std::string_view rest = line.substr(dump_header_start.size() + 7);
  header.century = Century::c19;
  if (header.version == century_dump_version) {
    // Version 3 names its century after the last number.
    constexpr std::string_view century_word = " CENTURY ";
    const std::size_t at = rest.find(century_word);
    const std::string_view century =
        at == std::string_view::npos ? std::string_view() : rest.substr(at + century_word.size());
    if (century != "19" && century != "20") {
      problem = "a version 3 header ends in \" CENTURY 19\" or \" CENTURY 20\"";
      return false;
    }
    header.century = century == "20" ? Century::c20 : Century::c19;
    rest = rest.substr(0, at);
  }
  header.last_number = std::string(rest);
  if (header.last_number.size() != 6 || header.last_number.find_first_not_of("0123456789") != std::string::npos) {
    problem = "the last number is not six digits";
    return false;
  }
  return true;
}

bool parse_dump_line(std::string_view line, int version, std::string& record, std::string& problem,
                     Century century) {
  MemletRecord m;  // blanks: a field given short is blank to its end
  ReadFields fields;
  if (!read_fields(line, version, fields, m.description.data(), problem)) return false;
  if (!forms_given(fields, problem)) return false;
  put_fixed_fields(fields, m);
  const std::size_t used = description_length(fields, m.description);
  if (used == 0) return problem = "the description is empty", false;
  put_description_length(m.description_length, static_cast<int>(used));
  record.assign(m.bytes(), MemletRecord::fixed_length + used);
  return fields_accepted(record, m, fields.escaped_byte, century, problem);
}

}  // namespace gm::tool
