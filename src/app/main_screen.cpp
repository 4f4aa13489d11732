/*
 * Draws the main screen and runs its prompt: one action letter is read, checked and handed to the
 * matching memlet, listing or purge routine, until the letter is E. The letter lives in the
 * RunState, where the prompt, the dispatch and the loop's end test all use it. The state also
 * records which screen is showing, so that a repaint can pick the right painter.
 */
#include "app/main_screen.h"

#include <span>
#include <string>
#include <string_view>

#include "listing/list_things_to_do.h"
#include "memlets/inquiry.h"
#include "memlets/maintenance.h"
#include "memlets/record_display.h"
#include "purge/purge.h"
#include "ui/entry_keys.h"
#include "ui/terminal.h"

namespace gm {
namespace {

constexpr int kActionRow = 6;
constexpr int kActionColumn = 24;

// These letters must stay in step with the cases of run_action.
constexpr std::string_view kMustBeAction = "MUST BE A,B,C,D,E,F,I,L OR P-HIT ENTER TO CONTINUE";

std::string frame_row_1() {
  std::string row(1, box::top_left);
  row.append(9, box::horizontal);
  row += "   THINGS TO DO    --   SELECT ONE OF THE FOLLOWING ACTIONS ";
  row.append(9, box::horizontal);
  row += box::top_right;
  return row;
}

// Rows 2 and 3: the menu left of the thin bar in column 52, the keys right of it.
std::string menu_row(std::string_view menu, std::string_view keys) {
  // The bars take three columns, so menu must be 50 characters and keys 27 to fill the 80 columns
  // and meet the tee of row 4 in column 52.
  std::string row(1, box::vertical);
  row += menu;
  row += box::thin_vertical;
  row += keys;
  row += box::vertical;
  return row;
}

std::string frame_row_4() {
  std::string row(1, box::bottom_left);
  row.append(50, box::horizontal);
  row += box::tee_up;
  row.append(27, box::horizontal);
  row += box::bottom_right;
  return row;
}

// 1 + 13 + 25 + 12 + 1 makes 52 columns; drawn from column 14, the corners land on the sides in
// columns 14 and 65.
std::string description_top() {
  std::string row(1, box::top_left);
  row.append(13, box::horizontal);
  row += " DESCRIPTION OF ACTIVITY ";
  row.append(12, box::horizontal);
  row += box::top_right;
  return row;
}

std::string description_bottom() {
  std::string row(1, box::bottom_left);
  row.append(50, box::horizontal);
  row += box::bottom_right;
  return row;
}

bool is_end(char letter) { return letter == 'E' || letter == 'e'; }

// Runs the action of a letter; false when the letter names none.
bool run_action(RunState& s, char letter) {
  switch (letter) {
    case 'A': case 'a': add_memlet(s); return true;
    case 'C': case 'c': change_memlet(s); return true;
    case 'I': case 'i': inquire_memlet(s); return true;
    case 'D': case 'd': delete_memlet(s); return true;
    case 'F': case 'f': page_forward(s); return true;
    case 'B': case 'b': page_back(s); return true;
    case 'L': case 'l': list_things_to_do(s); return true;
    case 'P': case 'p': purge_memlets(s); return true;
    // E counts as a valid action but does nothing here; run_main_screen sees the letter and stops.
    case 'E': case 'e': return true;
    default: return false;
  }
}

}  // namespace

void draw_main_screen(RunState& s) {
  s.current_screen = '1';
  clear_screen(s);
  set_attribute(s, Attribute::normal);
  write_at(s, 1, 1, frame_row_1());
  write_at(s, 2, 1, menu_row(" <A>DD  <C>HANGE <F>ORWARD PAGE <L>IST  <I>NQUIRY ", "  ESC=ESCAPE  F1=HELP      "));
  write_at(s, 3, 1, menu_row(" <E>ND  <D>ELETE <B>ACK PAGE    <P>URGE           ", "  F3=SAVE  F4=END OF DATA  "));
  write_at(s, 4, 1, frame_row_4());
  write_at(s, 6, 15, "ACTION:");
  write_at(s, kActionRow, kActionColumn, std::string_view(&s.action_letter, 1));
  write_at(s, 6, 36, "MEMLET NO.:");
  write_at(s, 8, 15, "TIME:   :  ");
  write_at(s, 8, 36, "DAY: ");
  write_at(s, 8, 52, "DATE:   /  /  ");
  paint_description_box(s);
}

void paint_description_box(RunState& s) {
  const std::string blank_row(80, ' ');
  const std::string_view side(&box::vertical, 1);
  write_at(s, 12, 14, description_top());
  for (int row = 13; row <= 20; ++row) {
    // Blanks the whole row, so it must come before the two sides. What remains inside is 8 rows of
    // 50 columns, room for 400 characters.
    write_at(s, row, 1, blank_row);
    write_at(s, row, 14, side);
    write_at(s, row, 65, side);
  }
  write_at(s, 21, 14, description_bottom());
  write_at(s, 23, 1, blank_row);
  write_at(s, 24, 1, blank_row);
  show_message(s);
}

void dispatch_action(RunState& s) {
  // A view onto the state's own letter, not a copy: what is typed into it is what run_action gets
  // below.
  std::span<char> letter(&s.action_letter, 1);
  for (;;) {
    highlight_field(s, kActionRow, kActionColumn, std::string_view(letter.data(), 1));
    const int code = accept_field(s, letter, FieldKind::text);
    const KeyOutcome outcome = answer_key(s, code);
    if (outcome == KeyOutcome::leave) {
      // Leaving by a key is turned into the letter E, so that the caller's loop has a single end
      // test.
      s.action_letter = 'E';
      return;
    }
    if (outcome == KeyOutcome::again) continue;
    write_at(s, kActionRow, kActionColumn, std::string_view(letter.data(), 1));
    show_message(s, banner_text);
    if (run_action(s, s.action_letter)) return;
    // The wrong letter stays in the field, so Enter shows the message again.
    show_message_and_wait(s, kMustBeAction);
  }
}

void repaint_current_screen(RunState& s) {
  switch (s.current_screen) {
    case '2': paint_listing_request(s); break;
    case '3': paint_purge_screen(s); break;
    default:
      // Drawing clears the screen and empties the description box, so the memlet has to be shown
      // again afterwards.
      draw_main_screen(s);
      show_memlet(s);
      break;
  }
}

void run_main_screen(RunState& s) {
  draw_main_screen(s);
  // The test follows the prompt, so an E left in the state from earlier does not end the loop
  // unasked. The screen is not redrawn between actions; what an action leaves there stays.
  do {
    dispatch_action(s);
  } while (!is_end(s.action_letter));
}

}  // namespace gm
