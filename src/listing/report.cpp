#include "listing/report.h"

#include <array>
#include <cstring>

#include "records/memlet_record.h"
#include "records/report_text.h"
#include "ui/terminal.h"

namespace gm {
namespace {

constexpr std::string_view blank_print_line(
    "                                                                                ");
static_assert(blank_print_line.size() == 80);

bool to_printer(ListingRun s) { return s.listing.output_choice == 'P'; }

std::string_view description_line(ListingRun s, int k) {
  return s.memlet.description_buffer.view().substr(static_cast<std::size_t>(50 * (k - 1)), 50);
}

constexpr std::string_view blank_line50("                                                  ");
// Comparing views compares their lengths too: at another width no description line would ever
// count as blank.
static_assert(blank_line50.size() == 50);

bool is_blank_line(std::string_view line50) { return line50 == blank_line50; }

// A line of the report filled with blanks to the printer's 80 characters
// (its fixed width lets the copy be inlined).
template <std::size_t N>
void print_line(ListingRun s, int advance, const Field<N>& line) {
  static_assert(N <= 80);
  std::array<char, 80> out;
  std::memcpy(out.data(), line.data(), N);
  std::memset(out.data() + N, ' ', 80 - N);
  s.screen.printer.print_after_advancing(advance, std::string_view(out.data(), out.size()));
}

// Description line k into the detail line's positions 25-74.
void put_description_line(ListingRun s, int k, Field<74>& line) {
  std::memcpy(line.data() + 24, s.memlet.description_buffer.data() + 50 * (k - 1), 50);
}

// The heading's year: the century's two digits, then the work record's.
Field<4> heading_year(const WorkRecord& work, Century century) {
  Field<4> year;
  std::memcpy(year.data(), century_digits(century).data(), 2);
  std::memcpy(year.data() + 2, work.work_year.data(), 2);
  return year;
}

}  // namespace

void print_report(ListingRun s) {
  Report report;
  while (s.memlet.end_of_file_flag != 'Y') report_record(s, report);
}

void report_record(ListingRun s, Report& report) {
  std::string& stored = report.stored;
  WorkFile& work_file = s.listing.work_file;
  work_file.status = work_file.file.read_next(stored);
  if (work_file.status.end_of_file()) {
    s.memlet.end_of_file_flag = 'Y';
    pause_screen(s);
    return;
  }
  if (!work_file.status.ok()) {
    // Reading on could only return the same failure, or skip records
    // unnoticed: the report ends here, and says so.
    s.memlet.end_of_file_flag = 'Y';
    show_message_and_wait(s, error_reading_work_file);
    return;
  }
  WorkRecord& work = report.work;
  // Only the fixed part is taken (blank-filled when the record is shorter).
  std::size_t fixed = WorkRecord::fixed_length;
  if (stored.size() >= fixed) {
    std::memcpy(work.bytes(), stored.data(), WorkRecord::fixed_length);
  } else {
    fixed = stored.size();
    std::memcpy(work.bytes(), stored.data(), fixed);
    std::memset(work.bytes() + fixed, ' ', WorkRecord::fixed_length - fixed);
  }
  if (work.date() != s.listing.last_date.view()) day_heading(s, work);
  // The stored length, but never more than the record holds.
  std::size_t length = static_cast<std::size_t>(description_length_value(work.description_length));
  const std::size_t held = stored.size() - fixed;
  if (length > held) length = held;
  if (length > 400) length = 400;
  // The rest of the 400 becomes blanks: only what the last record left.
  char* buffer = s.memlet.description_buffer.data();
  std::memcpy(buffer, stored.data() + fixed, length);
  if (report.description_used > length) std::memset(buffer + length, ' ', report.description_used - length);
  report.description_used = length;
  report_detail(s, report);
}

void pause_screen(ListingRun s) {
  if (to_printer(s)) return;
  move_cursor(s, 25, 10);
  set_attribute(s, Attribute::blinking_reverse);
  write_text(s, continue_prompt);
  set_attribute(s, Attribute::normal);
  // Any key goes on, Esc too: every day of the range is shown.
  accept_field(s, s.screen.reply_char, FieldKind::text);
  clear_screen(s);
}

void day_heading(ListingRun s, const WorkRecord& work) {
  pause_screen(s);
  const Field<58> heading = heading_line(work, s.memlet.century);
  if (!to_printer(s)) {
    write_at(s, 1, 1, heading.view());
    s.listing.line_counter = 3;
  } else if (s.listing.line_counter > 55) {
    std::array<char, 80> line;
    line.fill(' ');
    heading.view().copy(line.data(), heading.width);
    s.screen.printer.print_at_new_page(std::string_view(line.data(), line.size()));
    s.screen.printer.print_after_advancing(1, blank_print_line);
    s.listing.line_counter = 2;
  } else {
    s.screen.printer.print_after_advancing(2, blank_print_line);
    print_line(s, 2, heading);
    s.screen.printer.print_after_advancing(1, blank_print_line);
    s.listing.line_counter += 5;
  }
  s.listing.last_date.assign(work.date());
}

Field<29> compose_heading_date(const WorkRecord& work, Century century) {
  return heading_date_text(work.weekday_name, work.work_month, work.work_day, heading_year(work, century));
}

Field<58> heading_line(const WorkRecord& work, Century century) {
  return heading_text(work.weekday_name, work.work_month, work.work_day, heading_year(work, century));
}

void put_number_and_time(const WorkRecord& work, Field<74>& detail_line) {
  put_number_and_time(work.work_number.data(), work.work_time.data(), detail_line.data());
}

void report_detail(ListingRun s, Report& report) {
  const WorkRecord& work = report.work;
  Field<74>& line = report.detail_line;
  const bool printer = to_printer(s);
  const bool no_activity = work.work_number == no_activity_number;
  line.fill(' ');
  if (!no_activity) put_number_and_time(work, line);
  int& counter = s.listing.line_counter;

  if (!printer) {
    ++counter;  // an empty row before each memlet
    for (int k = 1;;) {
      if (counter > 23) day_heading(s, work);
      put_description_line(s, k, line);
      write_at(s, counter, 2, line.view());
      s.screen.console.write("\r\n");
      line.fill(' ');
      ++k;
      ++counter;
      if (k > 8 || is_blank_line(description_line(s, k))) return;
    }
  }

  s.screen.printer.print_after_advancing(1, blank_print_line);
  ++counter;
  std::memcpy(line.data() + 10, "|_|", 3);
  for (int k = 1;;) {
    if (counter > 60) day_heading(s, work);
    if (no_activity) line.fill(' ');
    put_description_line(s, k, line);
    print_line(s, 1, line);
    line.fill(' ');
    ++k;
    ++counter;
    if (k > 8 || is_blank_line(description_line(s, k))) return;
  }
}

}  // namespace gm
