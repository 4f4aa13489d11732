#include "tool/agenda.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "records/memlet_falls_on.h"
#include "platform/cp437.h"

namespace gm::tool {
namespace {

constexpr std::size_t detail_width = 74;
constexpr std::size_t text_column = 24;  // where a description line starts
constexpr std::size_t line_width = 50;
constexpr std::string_view no_activity_text = "**** No activities scheduled ****";

std::string_view weekday_text(const Field<3>& name) {
  static constexpr std::string_view texts[] = {"MONDAY,", "TUESDAY,", "WEDNESDAY,", "THURSDAY,",
                                               "FRIDAY,", "SATURDAY,", "SUNDAY,"};
  const int number = weekday_number_of(name.view());
  return number == 0 ? "" : texts[number - 1];
}

std::string_view month_text(int month) {
  static constexpr std::string_view texts[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",
                                               "MAY",     "JUNE",     "JULY",      "AUGUST",
                                               "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
  return month >= 1 && month <= 12 ? texts[month - 1] : "";
}

// The description a record holds: its stored length, never more than the
// record has, at most 400.
std::string_view description_of(std::string_view record) {
  std::size_t n = 0;
  for (std::size_t i = 26; i < 29; ++i) {
    const char c = record[i];
    if (c < '0' || c > '9') {
      n = 400;
      break;
    }
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  const std::size_t held = record.size() - MemletRecord::fixed_length;
  return record.substr(MemletRecord::fixed_length, std::min({n, held, std::size_t{400}}));
}

// Line k (0-7) of the description, blanks after its end.
std::string_view description_line(std::string_view description, std::size_t k) {
  const std::size_t from = k * line_width;
  if (from >= description.size()) return {};
  return description.substr(from, line_width);
}


std::string_view trim_right(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Code page 437 text as UTF-8: runs of plain ASCII are copied whole.
void append_text(std::string& out, std::string_view cp437) {
  // Most lines are all ASCII: one branch-free sweep, then one copy.
  unsigned special = 0;
  for (const char ch : cp437) special |= static_cast<unsigned>(static_cast<unsigned char>(ch - 32) >= 95);
  if (special == 0) {
    out.append(cp437);
    return;
  }
  const char* p = cp437.data();
  const char* const end = p + cp437.size();
  while (p < end) {
    const char* run = p;
    while (run < end && static_cast<unsigned char>(*run) >= 32 && static_cast<unsigned char>(*run) < 127) ++run;
    out.append(p, static_cast<std::size_t>(run - p));
    if (run == end) break;
    append_utf8(out, cp437_to_unicode(static_cast<unsigned char>(*run)));
    p = run + 1;
  }
}

// The same, trailing blanks dropped, then a line end.
void append_line(std::string& out, std::string_view cp437) {
  append_text(out, trim_right(cp437));
  out.push_back('\n');
}

// The five time characters as a sort key that orders like the text.
std::uint64_t time_key(std::string_view record) {
  std::uint64_t k = 0;
  for (std::size_t i = 6; i < 11; ++i) k = k << 8 | static_cast<unsigned char>(record[i]);
  return k;
}

void put_number_and_time(std::string_view record, char* line) {
  // The low five digits, leading zeros blanked, "(" in front of the first
  // digit shown and ")" in position 7.
  const char* digits = record.data() + 1;
  int first = 0;
  while (first < 4 && digits[first] == '0') ++first;
  line[first] = '(';
  std::memcpy(line + first + 1, digits + first, static_cast<std::size_t>(5 - first));
  line[6] = ')';
  const std::string_view time = record.substr(6, 5);
  if (!(time == "     " || time == "  :  ")) {
    std::memcpy(line + 16, time.data(), 5);
    if (line[16] == '0') line[16] = ' ';
  }
}

}  // namespace

std::string agenda_heading(const AgendaDay& day) {
  // The source of weekday, month, day and year; then leading blanks
  // dropped and every run of blanks cut to one.
  std::array<char, 30> source;
  source.fill(' ');
  const std::string_view weekday = weekday_text(day.day.weekday_name);
  const std::string_view month = month_text(two_digits(day.day.date_month.data()));
  weekday.copy(source.data(), weekday.size());
  month.copy(source.data() + 11, month.size());
  source[22] = day.day.date_day[0] == '0' ? ' ' : day.day.date_day[0];
  source[23] = day.day.date_day[1];
  source[24] = ',';
  const int year = day.year;
  source[25] = static_cast<char>('0' + year / 1000 % 10);
  source[26] = static_cast<char>('0' + year / 100 % 10);
  source[27] = static_cast<char>('0' + year / 10 % 10);
  source[28] = static_cast<char>('0' + year % 10);
  std::string text(12, ' ');
  text += "THINGS TO DO FOR ";
  bool after_blank = true;
  for (char ch : source) {
    if (ch == ' ') {
      if (after_blank) continue;
      after_blank = true;
    } else {
      after_blank = false;
    }
    text += ch;
  }
  return std::string(trim_right(text));
}

std::string agenda_first_line(std::string_view record) {
  std::string line(detail_width, ' ');
  // A memlet numbered 999999 shows as the report shows it: text only.
  if (record.substr(0, 6) != "999999") put_number_and_time(record, line.data());
  const std::string_view text = description_line(description_of(record), 0);
  text.copy(line.data() + text_column, text.size());
  return line;
}

Agenda::Agenda(std::vector<AgendaDay> days) : days_(std::move(days)), index_(days_) {}

void Agenda::add(std::string_view record) {
  if (record.size() < MemletRecord::fixed_length) return;
  memlet_.load(record);
  std::string_view kept;
  for (const std::uint16_t i : index_.candidates(memlet_)) {
    const AgendaDay& d = days_[i];
    if (!memlet_falls_on_year(memlet_, d.day, d.year)) continue;
    if (kept.empty()) {
      kept = store_.keep(record);
      ++kept_;
    }
    const Hit hit{static_cast<std::uint64_t>(i) << 40 | time_key(record), kept_ - 1,
                  static_cast<std::uint32_t>(kept.size()), kept.data()};
    if (!hits_.empty() && hit < hits_.back()) sorted_ = false;
    hits_.push_back(hit);
  }
}

void Agenda::prefetch(std::size_t hit) const {
  // The hits of a day point all over the store: without this, each record
  // is a wait for memory.
#if defined(__GNUC__) || defined(__clang__)
  if (hit < hits_.size()) {
    __builtin_prefetch(hits_[hit].data);
    __builtin_prefetch(hits_[hit].data + 64);
  }
#else
  (void)hit;
#endif
}

void Agenda::sort_hits() {
  if (sorted_) return;
  // By day first (keeping the order added), then each day by time.
  std::vector<std::size_t> start(days_.size() + 1, 0);
  for (const Hit& h : hits_) ++start[(h.key >> 40) + 1];
  for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  std::vector<Hit> by_day(hits_.size());
  std::vector<std::size_t> at(start.begin(), start.end() - 1);
  for (const Hit& h : hits_) by_day[at[h.key >> 40]++] = h;
  for (std::size_t i = 0; i < days_.size(); ++i) {
    const auto first = by_day.begin() + static_cast<std::ptrdiff_t>(start[i]);
    const auto last = by_day.begin() + static_cast<std::ptrdiff_t>(start[i + 1]);
    if (!std::is_sorted(first, last)) std::sort(first, last);
  }
  hits_ = std::move(by_day);
  sorted_ = true;
}

std::vector<std::vector<std::string_view>> Agenda::by_day() {
  sort_hits();
  std::vector<std::vector<std::string_view>> out(days_.size());
  for (const Hit& h : hits_) out[h.key >> 40].push_back(h.view());
  return out;
}

// The text goes out in pieces of about this size, so it never needs the
// memory of the whole.
constexpr std::size_t output_piece = 1 << 18;

void Agenda::write_report(std::ostream& stream) {
  sort_hits();
  std::string out;
  out.reserve(output_piece + 4096);
  std::size_t next = 0;
  std::string line(detail_width, ' ');
  for (std::size_t i = 0; i < days_.size(); ++i) {
    if (out.size() > output_piece) {
      stream << out;
      out.clear();
    }
    if (i > 0) out += '\n';
    out += agenda_heading(days_[i]);
    out += "\n\n";
    // As on the report's screen: two empty rows before the first memlet,
    // one between memlets.
    if (next == hits_.size() || (hits_[next].key >> 40) != i) {
      out += '\n';
      out.append(text_column, ' ');
      out += no_activity_text;
      out += '\n';
      continue;
    }
    for (; next < hits_.size() && (hits_[next].key >> 40) == i; ++next) {
      prefetch(next + 8);
      const std::string_view r = hits_[next].view();
      if (out.size() > output_piece) {
        stream << out;
        out.clear();
      }
      out += '\n';
      const std::string_view description = description_of(r);
      std::fill(line.begin(), line.begin() + text_column, ' ');
      if (r.substr(0, 6) != "999999") put_number_and_time(r, line.data());
      // The first line carries number and time; the others only their text,
      // up to the first blank line or the eighth.
      std::string_view text = trim_right(description_line(description, 0));
      if (text.empty()) {
        out.append(trim_right(std::string_view(line).substr(0, text_column)));
      } else {
        out.append(line, 0, text_column);
        append_text(out, text);
      }
      out += '\n';
      for (std::size_t k = 1; k < 8; ++k) {
        text = trim_right(description_line(description, k));
        if (text.empty()) break;
        out.append(text_column, ' ');
        append_text(out, text);
        out += '\n';
      }
    }
  }
  stream << out;
}

void Agenda::write_brief(std::ostream& stream) {
  sort_hits();
  std::string out;
  out.reserve(output_piece + 4096);
  const bool dated = days_.size() > 1;
  std::string line;
  for (std::size_t i = 0; i < hits_.size(); ++i) {
    const Hit& h = hits_[i];
    prefetch(i + 8);
    const std::string_view r = h.view();
    line.clear();
    if (dated) {
      const AgendaDay& d = days_[h.key >> 40];
      const char date[12] = {static_cast<char>('0' + d.year / 1000 % 10), static_cast<char>('0' + d.year / 100 % 10),
                             static_cast<char>('0' + d.year / 10 % 10),   static_cast<char>('0' + d.year % 10),
                             '-', d.day.date_month[0], d.day.date_month[1], '-', d.day.date_day[0],
                             d.day.date_day[1], ' ', ' '};
      line.append(date, sizeof date);
    }
    line.append(r.substr(6, 5));
    line += "  ";
    line.append(description_line(description_of(r), 0));
    append_line(out, line);
    if (out.size() > output_piece) {
      stream << out;
      out.clear();
    }
  }
  stream << out;
}

}  // namespace gm::tool
