#include "memlet_file/main_screen.h"
#include "memlet_file/memlet_file.h"
#include "purge/purge.h"
#include "purge/purge_rule.h"
#include "ui/screen_owner.h"
#include "ui/terminal.h"

namespace gm {
namespace {

// Today from the clock, as MMDDYY; blanks in a century-20 file when today
// lies in another century, so that Enter cannot purge by a date that the
// file would read as another year.
void set_purge_date_to_today(PurgeRun s) {
  const CalendarDate today = s.screen.clock.today();
  char* d = s.purge.purge_date.data();
  put_two_digits(d, today.month);
  put_two_digits(d + 2, today.day);
  put_two_digits(d + 4, today.year % 100);
  if (s.memlet.century == Century::c20 && !year_in_century(s.memlet.century, today.year)) s.purge.purge_date.fill(' ');
}

void report_reading_error(PurgeRun s) {
  show_message(s, error_reading_memlet_file);
  wait_for_enter(s);
}

}  // namespace

void purge_memlets(PurgeRun s) {
  const ScreenOwner request_screen(s, '3', [&s] { paint_purge_screen(s); });
  paint_purge_screen(s);
  set_purge_date_to_today(s);
  if (enter_purge_date(s) == key_code::esc) {
    paint_main_screen(s);
    return;
  }
  s.purge.purge_bound = build_purge_bound(s.purge.purge_date);

  // Any failed start (no memlet at all, or a file error) leaves no place
  // to walk from.
  if (!start_behind_control_record(s).ok()) {
    report_reading_error(s);
    paint_main_screen(s);
    return;
  }
  // The walk's deletes go to the file as one commit before the main screen
  // comes back: one sync for the whole purge, and after a crash or a
  // failure the file holds all of them or none. (A file that cannot take a
  // batch, say one open for reading only, is walked delete by delete and
  // refuses each of them as before.)
  const bool grouped = s.memlet.memlet_file.begin_batch().ok();
  s.memlet.end_of_file_flag = 'N';
  purge_walk(s);
  if (grouped) {
    s.memlet.memlet_status = s.memlet.memlet_file.commit_batch();
    if (!s.memlet.memlet_status.ok())
      show_message_and_wait(s, refused_change_message(s.memlet.memlet_status, purge_not_committed));
  }

  // The next forward page begins with the lowest remaining memlet.
  if (!start_behind_control_record(s).ok()) report_reading_error(s);
  paint_main_screen(s);
}

}  // namespace gm
