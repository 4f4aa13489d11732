/*
 * Draws the purge request box on a cleared screen and fills its inner rows from a fixed table,
 * leaving the date itself to enter_purge_date.
 */
#include <iterator>
#include <string>

#include "purge/purge.h"
#include "ui/terminal.h"

namespace gm {
namespace {

struct ScreenLine {
  int leading_spaces;
  std::string_view text;
};

constexpr ScreenLine purge_screen_lines[] = {
    {10, "PURGE MEMLET FILE OF OLD DATES"},
    {2, "You are being prompted for a date that is to"},
    {3, "be used to delete all dates on the memlet"},
    {4, "file that are equal to or less. Most wild"},
    {3, "card dates have to be deleted individually"},
    {4, "because they are still in effect. However"},
    {2, "GO-MEMLET will delete wild card dates during"},
    {2, "the purge operation, if it recognizes that one"},
    {12, "is no longer in effect."},
    {0, "-------------------------------------------------"},
    {9, "ENTER PURGE DATE:"},
};
// One line for each of rows 9 to 19: the prompt, being last, lands on row 19 and ends at column 40
// (15 + 9 + 17 - 1), just left of the date at column 43.
static_assert(std::size(purge_screen_lines) == 11);

}  // namespace

void paint_purge_screen(PurgeRun s) {
  clear_screen(s);
  draw_box_top(s, 8);
  for (int row = 9; row <= 19; ++row) draw_box_row(s, row);
  draw_box_bottom(s, 20);
  int row = 9;
  for (const ScreenLine& line : purge_screen_lines) {
    std::string text(static_cast<std::size_t>(line.leading_spaces), ' ');
    text += line.text;
    // Exactly 50 characters, columns 15 to 64; a longer line would be cut.
    text.resize(50, ' ');
    write_at(s, row++, 15, text);
  }
  // The banner is set but not shown: row 24 stays blank until a message.
  set_message(s, banner_text);
}

}  // namespace gm
