#include "memlet_file/record_display.h"

#include "memlet_file/memlet_file.h"
#include "ui/terminal.h"

namespace gm {
namespace {

// Leading zeros (and spaces) become spaces up to the first other digit.
template <std::size_t N>
std::string suppress_zeros(std::string_view digits) {
  std::string out(digits.substr(0, N));
  out.resize(N, ' ');
  for (char& ch : out) {
    if (ch != '0' && ch != ' ') break;
    ch = ' ';
  }
  return out;
}

}  // namespace

std::string zero_suppressed_number(std::string_view number) { return suppress_zeros<6>(number); }

void show_memlet_number(ScreenState& s, std::string_view number) {
  write_at(s, 6, 48, zero_suppressed_number(number));
}

void show_memlet_fields(MemletRun s) {
  const MemletRecord& m = s.memlet.current_memlet;
  s.memlet.memlet_shown = true;
  // 09 shows as " 9" and 00 as blanks; the minute is shown as stored.
  write_at(s, 8, 21, suppress_zeros<2>(m.time_hour.view()));
  write_at(s, 8, 24, m.time_minute.view());
  std::string day(m.weekday.view());
  day += m.week_of_month.view();
  write_at(s, 8, 41, day);
  write_at(s, 8, 58, m.date_month.view());
  write_at(s, 8, 61, m.date_day.view());
  write_at(s, 8, 64, m.date_year.view());
}

void show_memlet(MemletRun s) {
  show_memlet_fields(s);
  const MemletRecord& m = s.memlet.current_memlet;
  const auto n = static_cast<std::size_t>(stored_description_length(m));
  s.memlet.description_buffer.fill(' ');
  m.description.view().copy(s.memlet.description_buffer.data(), n);
  // Every line is rewritten, so a shorter description leaves no trace.
  for (int line = 0; line < 8; ++line)
    write_at(s, 13 + line, 15,
             s.memlet.description_buffer.view().substr(static_cast<std::size_t>(line) * 50, 50));
}

FileStatus read_and_show_memlet(MemletRun s) {
  const FileStatus st = read_memlet(s);
  if (st.ok()) show_memlet(s);
  return st;
}

}  // namespace gm
