/*
 * Builds the fixed rows of the main screen as strings of box characters and writes them at set
 * positions. paint_main_screen clears the screen first, then draws frame, labels and action
 * letter, and ends with paint_description_box, which can also be called by itself to empty the box
 * and its surroundings.
 */
#include "memlet_file/main_screen.h"

#include <string>
#include <string_view>

#include "ui/terminal.h"

namespace gm {
namespace {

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
  std::string row(1, box::vertical);
  // Both texts must be padded to exact widths, 50 for the menu and 27 for the keys: 1 + 50 + 1 +
  // 27 + 1 gives 80 columns and puts the bar under the tee of row 4.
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

std::string description_top() {
  std::string row(1, box::top_left);
  // 13 + 25 + 12 makes an inside of 50 columns, so a box starting in column 14 has its right side
  // in column 65.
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

}  // namespace

void paint_main_screen(MemletRun s) {
  s.screen.current_screen = '1';
  clear_screen(s);
  set_attribute(s, Attribute::normal);
  write_at(s, 1, 1, frame_row_1());
  write_at(s, 2, 1, menu_row(" <A>DD  <C>HANGE <F>ORWARD PAGE <L>IST  <I>NQUIRY ", "  ESC=ESCAPE  F1=HELP      "));
  write_at(s, 3, 1, menu_row(" <E>ND  <D>ELETE <B>ACK PAGE    <P>URGE           ", "  F3=SAVE  F4=END OF DATA  "));
  write_at(s, 4, 1, frame_row_4());
  write_at(s, 6, 15, "ACTION:");
  write_at(s, action_row, action_column, std::string_view(&s.main_screen.action_letter, 1));
  write_at(s, 6, 36, "MEMLET NO.:");
  write_at(s, 8, 15, "TIME:   :  ");
  write_at(s, 8, 36, "DAY: ");
  write_at(s, 8, 52, "DATE:   /  /  ");
  paint_description_box(s);
}

void paint_description_box(ScreenState& s) {
  const std::string blank_row(80, ' ');
  const std::string_view side(&box::vertical, 1);
  write_at(s, 12, 14, description_top());
  for (int row = 13; row <= 20; ++row) {
    // The whole row is blanked before its sides are drawn, since the blanks would wipe them out.
    write_at(s, row, 1, blank_row);
    write_at(s, row, 14, side);
    write_at(s, row, 65, side);
  }
  write_at(s, 21, 14, description_bottom());
  write_at(s, 23, 1, blank_row);
  write_at(s, 24, 1, blank_row);
  // Comes last because the blanking of rows 23 and 24 would erase a message shown there.
  show_message(s);
}

}  // namespace gm
