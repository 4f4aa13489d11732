/*
 * Paints the two start-up boxes, the welcome text and the file name prompt below it. The welcome
 * painter clears the whole screen, so it has to run before the prompt painter, which draws only
 * its own rows.
 */
#include "app/welcome_screen.h"

#include <array>
#include <string_view>

#include "ui/terminal.h"

namespace gm {
namespace {

constexpr std::string_view kRule = "------------------------------------------------- ";

// Rows 3 to 16 inside the box, 50 characters each.
constexpr std::array<std::string_view, 14> kWelcomeLines = {
    "            Welcome to  GO-MEMLET                 ",
    "                 Version 1.1                      ",
    kRule,
    "  Handy reminder program. Easily maintains and    ",
    "        lists all your things to do by day.       ",
    kRule,
    "   Copyright (c) the GO-MEMLET authors. You may   ",
    "   use, copy and change it; keep this notice.     ",
    kRule,
    "  Give copies to anyone, free of charge, always   ",
    "  together with its help file GOMEMLET.HLP.       ",
    "  It comes with no warranty of any kind: keep     ",
    "  a backup copy of your memlet file. After this   ",
    "  prompt, press F1 in any field for help.         ",
};

// Evaluated at compile time: a line edited to 49 or 51 characters stops the build instead of
// spoiling the box on the screen.
constexpr bool all_fifty_wide() {
  for (std::string_view line : kWelcomeLines)
    if (line.size() != 50) return false;
  return true;
}
static_assert(all_fifty_wide());

// From column 15 these 20 characters fill columns 15 to 34, so the name starts at 35; a longer or
// shorter prompt needs both 35s below changed.
constexpr std::string_view kPrompt = "REMINDER FILENAME?: ";
static_assert(kPrompt.size() == 20);

}  // namespace

void paint_welcome_screen(RunState& s) {
  clear_screen(s);
  set_attribute(s, Attribute::normal);
  draw_box_top(s, 2);
  for (int row = 3; row <= 16; ++row) draw_box_row(s, row);
  draw_box_bottom(s, 17);
  // The 14 lines, i from 0 to 13, land on rows 3 to 16, the rows just drawn.
  for (std::size_t i = 0; i < kWelcomeLines.size(); ++i)
    write_at(s, 3 + static_cast<int>(i), 15, kWelcomeLines[i]);
  set_message(s, banner_text);
}

void paint_file_name_prompt(RunState& s) {
  draw_box_top(s, 20);
  draw_box_row(s, 21);
  draw_box_bottom(s, 22);
  write_at(s, 21, 15, kPrompt);
  write_at(s, 21, 35, s.memlet_file_name.view());
  move_cursor(s, 21, 35);
}

}  // namespace gm
