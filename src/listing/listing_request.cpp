/*
 * Paints the form for a listing's date range and output, and reads its three answers into
 * s.listing. The start date has to be settled before the end date, since a blank end date copies
 * it. Each entry function loops until its answer is acceptable or answer_key says to leave, and
 * returns the key code, which the caller checks for Esc.
 */
#include "listing/listing_request.h"

#include "listing/list_things_to_do.h"
#include "ui/entry_keys.h"
#include "ui/terminal.h"

namespace gm {
namespace {

constexpr std::string_view request_lines[] = {
    "     PRODUCE LISTING OF THINGS TO DO BY DAY       ",
    "   You are being prompted for a range of dates.   ",
    " If you only want to print todays list of things  ",
    "  to do, simply hit enter 2 times. Otherwise      ",
    "  enter range of dates to print. Also, select     ",
    "  whether you want output to go to the screen or  ",
    "               printer.                           ",
    "------------------------------------------------- ",
    "   ENTER START DATE:          END DATE:           ",
    "       <P>RINTER OR <S>CREEN:                     ",
};
static_assert([] {
  for (std::string_view line : request_lines)
    if (line.size() != 50) return false;
  return true;
}());

// Tied to request_lines, painted from row 9, column 15: the ninth line falls on row 17, and its
// start field on 15 + 21 = 36, one blank past the colon.
constexpr int date_row = 17;
constexpr int start_column = 36;
constexpr int end_column = 55;
constexpr int choice_row = 18;
constexpr int choice_column = 45;

// With both characters known to be digits, comparing as text orders them as numbers; the bounds
// need two digits as well.
bool in_range(const char* p, std::string_view low, std::string_view high) {
  if (!is_two_digits(p)) return false;
  const std::string_view part(p, 2);
  return part >= low && part <= high;
}

int enter_date_field(ListingRun s, Field<6>& date, int column, bool blank_means_start) {
  for (;;) {
    move_cursor(s, date_row, column);
    const int code = accept_field(s, date, FieldKind::text);
    const KeyOutcome outcome = answer_key(s, code);
    if (outcome == KeyOutcome::leave) return code;
    if (outcome == KeyOutcome::again) continue;
    if (blank_means_start && date.is_blank()) {
      date = s.listing.start_date;
      return code;
    }
    if (is_listing_date(date, s.memlet.century)) return code;
    show_message(s, invalid_date);
  }
}

}  // namespace

// The day is not checked against the month: 02/31 passes, and build_listing_days moves such a
// start on to 1 March.
bool is_listing_date(const Field<6>& date, Century century) {
  const DateYearRange years = request_years(century);
  return in_range(date.data(), "01", "12") && in_range(date.data() + 2, "01", "31") &&
         in_range(date.data() + 4, years.lowest, years.highest);
}

// Shows both dates as they stand, so they must be set beforehand; the output choice appears only
// once enter_output_choice runs.
void paint_listing_request(ListingRun s) {
  clear_screen(s);
  draw_box_top(s, 8);
  for (int row = 9; row <= 18; ++row) draw_box_row(s, row);
  set_message(s, banner_text);
  draw_box_bottom(s, 19);
  int row = 9;
  for (std::string_view line : request_lines) write_at(s, row++, 15, line);
  write_at(s, date_row, start_column, s.listing.start_date.view());
  write_at(s, date_row, end_column, s.listing.end_date.view());
}

int enter_start_date(ListingRun s) {
  return enter_date_field(s, s.listing.start_date, start_column, false);
}

// An end before the start is accepted here; build_listing_days then yields no days.
int enter_end_date(ListingRun s) { return enter_date_field(s, s.listing.end_date, end_column, true); }

int enter_output_choice(ListingRun s) {
  for (;;) {
    // Typed into a copy, so that output_choice only ever holds an accepted
    // choice; each time round the field shows that choice again, so Enter
    // after a refused letter takes the choice shown.
    char choice = s.listing.output_choice;
    write_at(s, choice_row, choice_column, std::string_view(&choice, 1));
    move_cursor(s, choice_row, choice_column);
    const int code = accept_field(s, std::span<char>(&choice, 1), FieldKind::text);
    const KeyOutcome outcome = answer_key(s, code);
    if (outcome == KeyOutcome::leave) return code;
    if (outcome == KeyOutcome::again) continue;
    if (choice == 's' || choice == 'S' || choice == 'p' || choice == 'P') {
      // Either case is accepted, but only the capital is stored.
      s.listing.output_choice = (choice == 's' || choice == 'S') ? 'S' : 'P';
      return code;
    }
    show_message(s, must_be_s_or_p);
  }
}

}  // namespace gm
