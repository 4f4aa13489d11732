#include "tool/dump_format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "records/memlet_record.h"
#include "platform/cp437.h"
#include "records/field_rules.h"
#include "tool/memlet_check.h"
#include "tool/text_scan.h"

namespace gm::tool {
namespace {

constexpr std::size_t line_width = 50;
constexpr std::size_t description_lines = 8;
constexpr std::size_t fields_per_line = 4 + description_lines;
constexpr char hex[] = "0123456789ABCDEF";

// Whether two characters are digits making a number from low to high.
bool two_digits_within(const char* p, int low, int high) {
  if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return false;
  const int v = (p[0] - '0') * 10 + (p[1] - '0');
  return v >= low && v <= high;
}

// The common forms of a record's fixed fields, looked at in their places:
// a record that passes is one the full check passes too. Anything else
// goes to the full check, which decides and names the problem.
bool common_fixed_fields(const char* r, Century century) {
  for (int i = 0; i < 6; ++i)
    if (r[i] < '0' || r[i] > '9') return false;
  if (std::memcmp(r, "000000", 6) == 0) return false;
  if (std::memcmp(r + 6, "     ", 5) != 0 &&
      !(r[8] == ':' && two_digits_within(r + 6, 0, 24) && two_digits_within(r + 9, 0, 59)))
    return false;
  if (std::memcmp(r + 11, "    ", 4) != 0 &&
      !(weekday_number_of(std::string_view(r + 11, 3)) != 0 && week_accepted(r[14])))
    return false;
  auto part = [](const char* p, int low, int high) {
    return (p[0] == '^' && p[1] == '^') || two_digits_within(p, low, high);
  };
  return part(r + 15, 1, 12) && part(r + 17, 1, 31) && part(r + 19, century == Century::c20 ? 0 : 86, 99);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string field_name(std::size_t field) {
  static constexpr const char* names[] = {"number", "time", "day field", "date"};
  return field < 4 ? names[field] : "description line " + std::to_string(field - 3);
}

// A record whose every byte is written as it is: its fields are copied
// whole into the line, without a look at each byte.
void append_clean_line(std::string& out, std::string_view record) {
  char line[16 + 8 * (1 + line_width) + 16];
  char* p = line;
  const char* r = record.data();
  std::memcpy(p, r, 6);
  p += 6;
  *p++ = '\t';
  if (std::memcmp(r + 6, "     ", 5) == 0) {
    *p++ = '-';
  } else {
    std::memcpy(p, r + 6, 5);
    p += 5;
  }
  *p++ = '\t';
  if (std::memcmp(r + 11, "    ", 4) == 0) {
    *p++ = '-';
  } else {
    std::memcpy(p, r + 11, 4);
    p += 4;
  }
  *p++ = '\t';
  p[0] = r[15], p[1] = r[16], p[2] = '/', p[3] = r[17], p[4] = r[18], p[5] = '/', p[6] = r[19], p[7] = r[20];
  p += 8;
  const std::string_view description = record.substr(MemletRecord::fixed_length);
  for (std::size_t k = 0; k < description_lines; ++k) {
    *p++ = '\t';
    const std::size_t from = k * line_width;
    if (from >= description.size()) continue;
    const std::string_view text = trim_right(description.substr(from, line_width));
    std::memcpy(p, text.data(), text.size());
    p += text.size();
  }
  out.append(line, static_cast<std::size_t>(p - line));
}

}  // namespace

void append_escaped(std::string& out, std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end) {
    const char* const run = next_special<true>(p, end);
    out.append(p, static_cast<std::size_t>(run - p));
    if (run == end) return;
    const auto c = static_cast<unsigned char>(*run);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 32 || c == 127) {
      out += "\\x";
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

void append_dump_line(std::string& line, std::string_view record) {
  // One look at every byte decides whether any needs escaping.
  const char* const end = record.data() + record.size();
  if (next_special<true>(record.data(), end) == end) return append_clean_line(line, record);

  const std::string_view time = record.substr(6, 5);
  const std::string_view day_field = record.substr(11, 4);
  append_escaped(line, record.substr(0, 6));
  line += '\t';
  if (time == "     ") line += '-'; else append_escaped(line, time);
  line += '\t';
  if (day_field == "    ") line += '-'; else append_escaped(line, day_field);
  line += '\t';
  append_escaped(line, record.substr(15, 2));
  line += '/';
  append_escaped(line, record.substr(17, 2));
  line += '/';
  append_escaped(line, record.substr(19, 2));
  const std::string_view description = record.substr(MemletRecord::fixed_length);
  for (std::size_t k = 0; k < description_lines; ++k) {
    line += '\t';
    const std::size_t from = k * line_width;
    if (from >= description.size()) continue;
    append_escaped(line, trim_right(description.substr(from, line_width)));
  }
}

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
  // One pass over the line: each run of plain bytes is found by a scan and
  // copied whole to its place, the description lines straight into the
  // record's description area; only the bytes that end a run are looked at
  // one by one.
  char area[MemletRecord::max_length];
  char* const description = area + MemletRecord::fixed_length;
  char head[4][8];
  std::size_t length[fields_per_line] = {};
  bool too_long[fields_per_line] = {};
  bool escaped_byte = false;  // a byte came from an escape: the full check looks
  std::size_t field = 0;
  char* dest = head[0];
  std::size_t room = sizeof head[0];
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  const char* p = begin;
  for (;;) {
    const char* const run = next_special<true>(p, end);
    const auto count = static_cast<std::size_t>(run - p);
    const std::size_t fits = count <= room - length[field] ? count : room - length[field];
    std::memcpy(dest + length[field], p, fits);
    length[field] += fits;
    if (fits < count) too_long[field] = true;
    if (run == end) break;
    p = run;
    const auto c = static_cast<unsigned char>(*p);
    if (c == '\t') {
      // A description line given before the last is blank to its end.
      if (field >= 4) std::memset(dest + length[field], ' ', room - length[field]);
      if (++field == fields_per_line) {
        std::size_t fields = 1;
        for (char ch : line) fields += ch == '\t';
        problem = std::to_string(fields) + " fields, not " + std::to_string(fields_per_line);
        return false;
      }
      dest = field < 4 ? head[field] : description + (field - 4) * line_width;
      room = field < 4 ? sizeof head[0] : line_width;
      ++p;
      continue;
    }
    const auto i = static_cast<std::size_t>(p - begin);
    char byte;
    if (c == '\\') {
      const char e = p + 1 < end ? p[1] : '\0';
      if (e == '\\') {
        byte = '\\', p += 2;
      } else if (e == 't') {
        byte = '\t', p += 2;
      } else if (e == 'x' && end - p > 3 && hex_value(p[2]) >= 0 && hex_value(p[3]) >= 0) {
        byte = static_cast<char>(hex_value(p[2]) * 16 + hex_value(p[3])), p += 4;
      } else {
        problem = field_name(field) + " has a bad escape";
        return false;
      }
      escaped_byte = true;
    } else if (c < 128 || version == 1) {
      problem = field_name(field) + " has a raw control byte";
      return false;
    } else {
      char32_t cp = 0;
      std::size_t used = 0;
      if (!decode_utf8(line.substr(i), cp, used)) {
        problem = field_name(field) + " is not valid UTF-8 (at byte " + std::to_string(i + 1) + ")";
        return false;
      }
      const int mapped = unicode_to_cp437(cp);
      if (mapped == 0) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
        // A C1 control character is named by its code alone, never sent.
        const std::string shown = cp < 0xA0 ? "" : "\"" + std::string(line.substr(i, used)) + "\" ";
        problem = field_name(field) + ": the character " + shown + "(" + code + ") has no code page 437 form";
        return false;
      }
      byte = static_cast<char>(mapped);
      p += used;
    }
    if (length[field] < room) {
      dest[length[field]++] = byte;
    } else {
      too_long[field] = true;
    }
  }
  if (field + 1 != fields_per_line) {
    problem = std::to_string(field + 1) + " fields, not " + std::to_string(fields_per_line);
    return false;
  }

  auto head_is = [&](std::size_t f, std::string_view text) {
    return !too_long[f] && std::string_view(head[f], length[f]) == text;
  };
  if (too_long[0] || length[0] != 6) return problem = "number is not six characters", false;
  const bool no_time = head_is(1, "-"), no_day = head_is(2, "-");
  if (!no_time && (too_long[1] || length[1] != 5)) return problem = "time is not \"-\" or HH:MM", false;
  if (!no_day && (too_long[2] || length[2] != 4))
    return problem = "day field is not \"-\" or four characters", false;
  if (too_long[3] || length[3] != 8 || head[3][2] != '/' || head[3][5] != '/')
    return problem = "date is not MM/DD/YY", false;
  for (std::size_t k = 0; k < description_lines; ++k) {
    if (too_long[4 + k]) {
      problem = "description line " + std::to_string(k + 1) + " is longer than 50 characters";
      return false;
    }
  }

  char* r = area;
  std::memcpy(r, head[0], 6);
  std::memcpy(r + 6, no_time ? "     " : head[1], 5);
  std::memcpy(r + 11, no_day ? "    " : head[2], 4);
  r[15] = head[3][0], r[16] = head[3][1], r[17] = head[3][3], r[18] = head[3][4], r[19] = head[3][6],
  r[20] = head[3][7];
  std::memcpy(r + 21, "     ", 5);
  // The description ends with the last line given that holds anything,
  // its trailing blanks dropped; the lines before it were padded above.
  std::size_t used = 0;
  for (std::size_t k = description_lines; k-- > 0;) {
    if (length[4 + k] > 0) {
      used = k * line_width + length[4 + k];
      break;
    }
  }
  while (used > 0 && description[used - 1] == ' ') --used;
  if (used == 0) return problem = "the description is empty", false;
  r[26] = static_cast<char>('0' + used / 100);
  r[27] = static_cast<char>('0' + used / 10 % 10);
  r[28] = static_cast<char>('0' + used % 10);
  record.assign(area, MemletRecord::fixed_length + used);
  // Without an escape the description holds no control byte, and its
  // length field, reserved blanks and last character were made here.
  if (!escaped_byte && common_fixed_fields(area, century)) return true;
  const std::vector<std::string> problems = check_memlet_record(record, century);
  if (!problems.empty()) {
    problem = problems.front();
    for (std::size_t i = 1; i < problems.size(); ++i) problem += "; " + problems[i];
    return false;
  }
  return true;
}

}  // namespace gm::tool
