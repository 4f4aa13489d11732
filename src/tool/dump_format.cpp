#include "tool/dump_format.h"

#include <algorithm>
#include <vector>

#include "records/memlet_record.h"
#include "tool/memlet_check.h"

namespace gm::tool {
namespace {

constexpr std::size_t line_width = 50;
constexpr std::size_t description_lines = 8;
constexpr std::size_t fields_per_line = 4 + description_lines;

bool plain(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 32 && u < 127 && c != '\\';
}


int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string trim_right(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

std::vector<std::string_view> split_tabs(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', from);
    out.push_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
    if (tab == std::string_view::npos) return out;
    from = tab + 1;
  }
}

}  // namespace

void append_escaped(std::string& out, std::string_view bytes) {
  static constexpr char hex[] = "0123456789ABCDEF";
  // Most text needs no escape: copy runs of plain bytes whole.
  std::size_t run = 0;
  while (run < bytes.size() && plain(bytes[run])) ++run;
  out.append(bytes.data(), run);
  for (char c : bytes.substr(run)) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 32 || u >= 127) {
      out += "\\x";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
}

std::string escape_field(std::string_view bytes) {
  std::string out;
  append_escaped(out, bytes);
  return out;
}

bool unescape_field(std::string_view text, std::string& bytes) {
  bytes.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u >= 127) return false;  // raw bytes never appear in a dump
    if (c != '\\') {
      bytes += c;
      continue;
    }
    if (i + 1 >= text.size()) return false;
    const char e = text[++i];
    if (e == '\\') {
      bytes += '\\';
    } else if (e == 't') {
      bytes += '\t';
    } else if (e == 'x' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

std::string dump_header(std::string_view last_number) {
  return std::string(dump_header_prefix) + escape_field(last_number);
}

void append_dump_line(std::string& line, std::string_view record) {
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
  const std::string_view description =
      record.size() > MemletRecord::fixed_length ? record.substr(MemletRecord::fixed_length) : std::string_view();
  for (std::size_t k = 0; k < description_lines; ++k) {
    line += '\t';
    const std::size_t from = k * line_width;
    if (from >= description.size()) continue;
    std::string_view text = description.substr(from, line_width);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    append_escaped(line, text);
  }
}

std::string dump_line(std::string_view record) {
  std::string line;
  append_dump_line(line, record);
  return line;
}

bool parse_dump_header(std::string_view line, std::string& last_number, std::string& problem) {
  if (line.substr(0, dump_header_prefix.size()) != dump_header_prefix) {
    problem = "not a dump header (\"" + std::string(dump_header_prefix) + "NNNNNN\")";
    return false;
  }
  last_number = std::string(line.substr(dump_header_prefix.size()));
  if (last_number.size() != 6 ||
      last_number.find_first_not_of("0123456789") != std::string::npos) {
    problem = "the last number is not six digits";
    return false;
  }
  return true;
}

bool parse_dump_line(std::string_view line, std::string& record, std::string& problem) {
  const std::vector<std::string_view> fields = split_tabs(line);
  if (fields.size() != fields_per_line) {
    problem = std::to_string(fields.size()) + " fields, not " + std::to_string(fields_per_line);
    return false;
  }
  std::vector<std::string> value(fields_per_line);
  for (std::size_t i = 0; i < fields_per_line; ++i) {
    if (!unescape_field(fields[i], value[i])) {
      problem = "field " + std::to_string(i + 1) + " has a raw control byte or a bad escape";
      return false;
    }
  }
  const std::string time = value[1] == "-" ? std::string(5, ' ') : value[1];
  const std::string day_field = value[2] == "-" ? std::string(4, ' ') : value[2];
  const std::string& date = value[3];
  if (value[0].size() != 6) return problem = "number is not six characters", false;
  if (time.size() != 5) return problem = "time is not \"-\" or HH:MM", false;
  if (day_field.size() != 4) return problem = "day field is not \"-\" or four characters", false;
  if (date.size() != 8 || date[2] != '/' || date[5] != '/') return problem = "date is not MM/DD/YY", false;

  std::string description;
  for (std::size_t k = 0; k < description_lines; ++k) {
    const std::string& text = value[4 + k];
    if (text.size() > line_width) {
      problem = "description line " + std::to_string(k + 1) + " is longer than 50 characters";
      return false;
    }
    description += text;
    description.resize((k + 1) * line_width, ' ');
  }
  description = trim_right(description);

  record = value[0] + time + day_field + date.substr(0, 2) + date.substr(3, 2) + date.substr(6, 2) + "     ";
  const std::string length = std::to_string(description.size());
  record += std::string(3 - std::min<std::size_t>(3, length.size()), '0') + length;
  record += description;
  const std::vector<std::string> problems =
      description.empty() ? std::vector<std::string>{"the description is empty"} : check_memlet_record(record);
  if (!problems.empty()) {
    problem = problems.front();
    for (std::size_t i = 1; i < problems.size(); ++i) problem += "; " + problems[i];
    return false;
  }
  return true;
}

}  // namespace gm::tool
