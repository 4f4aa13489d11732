#include "listing/list_things_to_do.h"

#include <algorithm>
#include <string>

#include "keyed_file/keyed_file.h"
#include "records/calendar.h"
#include "listing/listing_days.h"
#include "listing/listing_request.h"
#include "listing/report.h"
#include "listing/work_file.h"
#include "records/work_record.h"
#include "memlet_file/main_screen.h"
#include "memlet_file/memlet_file.h"
#include "ui/screen_owner.h"
#include "ui/terminal.h"

namespace gm {
namespace {

// The printer is open from the start of a request to every way out of it,
// an input that ends in the middle included.
class PrinterSession {
 public:
  explicit PrinterSession(Printer& printer) : printer_(printer) { (void)printer_.open(); }
  ~PrinterSession() { close(); }
  PrinterSession(const PrinterSession&) = delete;
  PrinterSession& operator=(const PrinterSession&) = delete;
  void close() {
    if (open_) printer_.close();
    open_ = false;
  }

 private:
  Printer& printer_;
  bool open_ = true;
};

// The work file lasts as long as the run; it is closed on every way out of
// a request as well, so that no listing leaves it open (and locked).
struct ClosedAtEnd {
  KeyedFile& file;
  ~ClosedAtEnd() {
    if (file.is_open()) (void)file.close();
  }
};

void read_today(ListingRun s) {
  const CalendarDate d = s.screen.clock.today();
  Field<6>& today = s.listing.today;
  put_two_digits(today.data(), d.year % 100);
  put_two_digits(today.data() + 2, d.month);
  put_two_digits(today.data() + 4, d.day);
  // start_date is today as MMDDYY; in a century-20 file a today of another
  // century is offered as blanks, so that Enter cannot list a day of the
  // wrong century.
  std::copy_n(today.data() + 2, 4, s.listing.start_date.data());
  std::copy_n(today.data(), 2, s.listing.start_date.data() + 4);
  if (s.memlet.century == Century::c20 && !year_in_century(s.memlet.century, d.year)) s.listing.start_date.fill(' ');
  s.listing.end_date.fill(' ');
}

// The year of an MMDDYY date becomes the year offset of the file's century.
void to_year_offset(Field<6>& date, Century century) {
  const int year = (date[4] - '0') * 10 + (date[5] - '0');
  put_two_digits(date.data() + 4, year_offset_of(century, year));
}

// The first listing of a run builds the calendar of the file's century.
void make_calendar(ListingRun s) {
  ListingState& l = s.listing;
  if (s.memlet.century == Century::c20) {
    if (l.calendar_20_built) return;
    l.calendar_20_built = true;
    build_calendar(l.calendar_20);
  } else {
    if (l.calendar_built) return;
    l.calendar_built = true;
    build_calendar(l.calendar);
  }
}

void show_working(ListingRun s) {
  clear_screen(s);
  move_cursor(s, 12, 32);
  set_attribute(s, Attribute::blinking_reverse);
  write_text(s, working_indicator);
  set_attribute(s, Attribute::normal);
}

}  // namespace

void list_things_to_do(ListingRun s) {
  KeyedFile& work_file = s.listing.work_file.file;
  const ClosedAtEnd work_file_closed{work_file};
  const ScreenOwner request_screen(s, '2', [&s] { paint_listing_request(s); });
  for (;;) {
    PrinterSession printer(s.screen.printer);
    s.listing.work_file.status = work_file.open_output(work_file_name, work_key_length);
    if (!s.listing.work_file.status.ok()) {
      // Nothing could be listed: say so rather than show an empty report.
      show_message_and_wait(s, error_opening_work_file);
      printer.close();
      (void)start_behind_control_record(s);
      paint_main_screen(s);
      return;
    }
    read_today(s);
    paint_listing_request(s);
    if (enter_start_date(s) == key_code::esc) {
      printer.close();
      (void)work_file.close();
      paint_main_screen(s);
      return;
    }
    if (enter_end_date(s) == key_code::esc || enter_output_choice(s) == key_code::esc) {
      printer.close();
      (void)work_file.close();
      continue;  // the request starts over from its defaults
    }

    show_working(s);
    make_calendar(s);
    if (!start_behind_control_record(s).ok()) {
      show_message(s, error_reading_memlet_file);
      printer.close();
      (void)work_file.close();
      paint_main_screen(s);
      return;
    }
    s.memlet.end_of_file_flag = 'N';
    to_year_offset(s.listing.start_date, s.memlet.century);
    to_year_offset(s.listing.end_date, s.memlet.century);
    for (ListingDay& day : s.listing.listing_days) day.set_empty();
    build_listing_days(s, s.listing.start_date, s.listing.end_date);
    s.listing.work_batch.clear();
    s.listing.walk_used = MemletRecord::max_length;  // current_memlet as others left it
    while (s.memlet.end_of_file_flag != 'Y') select_memlets(s);

    (void)work_file.close();
    s.listing.work_file.status = work_file.open_input(work_file_name, work_key_length);
    // From the first key; an empty work file leaves the position at its end.
    if (s.listing.work_file.status.ok()) (void)work_file.start_not_less(std::string(work_key_length, '\0'));
    s.memlet.end_of_file_flag = 'N';
    s.listing.last_date.fill(' ');
    s.listing.line_counter = 61;
    print_report(s);

    if (!start_behind_control_record(s).ok()) show_message(s, error_reading_memlet_file);
    printer.close();
    (void)work_file.close();
    paint_main_screen(s);
    return;
  }
}

}  // namespace gm
