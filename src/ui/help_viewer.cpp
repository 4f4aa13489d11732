#include "ui/help_viewer.h"

#include <string>

#include "ui/screen_owner.h"
#include "ui/terminal.h"

namespace gm {
namespace {

constexpr std::size_t kRecordWidth = 80;
constexpr std::size_t kShownWidth = 78;
constexpr int kLastTextRow = 23;

// One key of any kind; tells whether it was Esc.
bool wait_one_key(ScreenState& s) { return accept_field(s, s.reply_char, FieldKind::text) == key_code::esc; }

// At a page end the key waits at the lower right corner of the frame.
bool wait_at_page_end(ScreenState& s) {
  move_cursor3(s, kLastTextRow, 79);
  return wait_one_key(s);
}

bool is_page_break(const std::string& line) { return !line.empty() && line[0] == '\\'; }

// A help line as shown: control bytes would be drawn as PC pictures, so
// they show as blanks.
std::string shown_part(const std::string& line) {
  std::string shown = line.substr(0, kShownWidth);
  for (char& ch : shown)
    if (static_cast<unsigned char>(ch) < 32) ch = ' ';
  return shown;
}

std::string frame_row(char left, char fill, char right) {
  std::string row(1, left);
  row.append(78, fill);
  row += right;
  return row;
}

}  // namespace

void paint_help_box(ScreenState& s) {
  clear_screen(s);
  set_attribute(s, Attribute::normal);
  std::string top(1, box::top_left);
  top.append(24, box::horizontal);
  top += " ESC=ESCAPE  ENTER=MORE HELP ";
  top.append(25, box::horizontal);
  top += box::top_right;
  write_at(s, 1, 1, top);
  const std::string side = frame_row(box::vertical, ' ', box::vertical);
  for (int row = 2; row <= kLastTextRow; ++row) {
    move_cursor3(s, row, 1);
    write_text(s, side);
  }
  set_message(s, banner_text);
  write_at(s, 24, 1, frame_row(box::bottom_left, box::horizontal, box::bottom_right));
}

void show_help_text(ScreenState& s, TextLineReader& help_file) {
  int row = 1;
  std::string line;
  for (;;) {
    if (!help_file.next_line(line, kRecordWidth)) {
      wait_one_key(s);  // every key ends the help here
      return;
    }
    if (++row > kLastTextRow) {
      if (wait_at_page_end(s)) return;
      paint_help_box(s);
      row = 2;
    }
    if (is_page_break(line)) {
      if (wait_at_page_end(s)) return;
      paint_help_box(s);
      row = 1;
      continue;
    }
    move_cursor3(s, row, 2);
    write_text(s, shown_part(line));
  }
}

void show_help(ScreenState& s, const std::function<void()>& repaint) {
  paint_help_box(s);
  TextLineReader help_file;
  if (help_file.open(std::string(help_file_name))) {
    show_help_text(s, help_file);
    help_file.close();
  } else {
    write_at(s, 10, 3, "GOMEMLET.HLP MISSING OR NOT IN CURRENT DIRECTORY");
    write_at(s, 11, 3, "RESTORE FROM BACKUP DISK");
    wait_one_key(s);
  }
  repaint();
}

void show_help(ScreenState& s) {
  show_help(s, [&s] { repaint_current_screen(s); });
}

}  // namespace gm
