/*
 * Turns screen positions, attributes and text into console output, and keys into field contents.
 * Text goes through write_text, which converts it from code page 437, while escape sequences go to
 * the console directly. The message functions share message_text: set_message fills it,
 * show_message draws it on row 24, and wait_for_enter puts the banner back after a key.
 */
#include "ui/terminal.h"

#include <string>

namespace gm {
namespace {

constexpr std::string_view kEsc = "\x1b[";

std::string box_line(char left, char middle, char right) {
  // 52 characters from column 14 on, so the sides stand in columns 14 and 65.
  std::string line(52, middle);
  line.front() = left;
  line.back() = right;
  return line;
}

}  // namespace

void clear_screen(ScreenState& s) { s.console.write("\x1b[2J\r\n"); }

void move_cursor(ScreenState& s, int row, int column) {
  std::string out(kEsc);
  out += std::to_string(row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
  s.console.write(out);
}

void move_cursor3(ScreenState& s, int row, int column) {
  char buf[16];
  buf[0] = '\x1b';
  buf[1] = '[';
  buf[2] = static_cast<char>('0' + row / 100 % 10);
  buf[3] = static_cast<char>('0' + row / 10 % 10);
  buf[4] = static_cast<char>('0' + row % 10);
  buf[5] = ';';
  buf[6] = static_cast<char>('0' + column / 100 % 10);
  buf[7] = static_cast<char>('0' + column / 10 % 10);
  buf[8] = static_cast<char>('0' + column % 10);
  buf[9] = 'H';
  s.console.write(std::string_view(buf, 10));
}

void set_attribute(ScreenState& s, Attribute attribute) {
  // Each sequence starts from a reset (0), so an attribute replaces the one before instead of
  // adding to it.
  switch (attribute) {
    case Attribute::normal: s.console.write("\x1b[0m"); break;
    case Attribute::reverse: s.console.write("\x1b[0;7m"); break;
    case Attribute::blinking_reverse: s.console.write("\x1b[0;5;7m"); break;
  }
}

void set_console_raw(ScreenState& s, bool on) { s.console.set_raw(on); }

void write_text(ScreenState& s, std::string_view text) { s.console.write(cp437_to_utf8(text)); }

void write_at(ScreenState& s, int row, int column, std::string_view text) {
  move_cursor(s, row, column);
  write_text(s, text);
}

void set_message(ScreenState& s, std::string_view text) { s.message_text.assign(text); }

void show_message(ScreenState& s) {
  move_cursor(s, 24, 1);
  set_attribute(s, Attribute::reverse);
  // 14 blanks, the 52 of the message and 14 more fill all 80 columns, so nothing of the former row
  // stays visible.
  std::string line(14, ' ');
  line += s.message_text.view();
  line.append(14, ' ');
  write_text(s, line);
  set_attribute(s, Attribute::normal);
}

void show_message(ScreenState& s, std::string_view text) {
  set_message(s, text);
  show_message(s);
}

void wait_for_enter(ScreenState& s) {
  // The field holds one character, so any character that can be typed ends the wait as well as
  // Enter does.
  accept_field(s, s.reply_char, FieldKind::text);
  set_message(s, banner_text);
  show_message(s);
}

void show_message_and_wait(ScreenState& s, std::string_view text) {
  show_message(s, text);
  wait_for_enter(s);
}

void highlight_field(ScreenState& s, int row, int column, std::string_view value) {
  move_cursor(s, row, column);
  set_attribute(s, Attribute::reverse);
  write_text(s, value);
  set_attribute(s, Attribute::normal);
  // Back to the first character, so that typing goes over the value shown.
  move_cursor(s, row, column);
}

void draw_box_row(ScreenState& s, int row) {
  move_cursor3(s, row, 14);
  write_text(s, box_line(box::vertical, ' ', box::vertical));
}

void draw_box_top(ScreenState& s, int row) {
  write_at(s, row, 14, box_line(box::top_left, box::horizontal, box::top_right));
}

void draw_box_bottom(ScreenState& s, int row) {
  write_at(s, row, 14, box_line(box::bottom_left, box::horizontal, box::bottom_right));
}

// Keys collect in a buffer, and field is changed only after an ending key. If the input ends
// first, the exception leaves field as it was.
int accept_field(ScreenState& s, std::span<char> field, FieldKind kind) {
  const std::size_t length = field.size();
  if (length == 0) return key_code::filled;  // nothing to enter: full at once
  std::string buffer(length, ' ');
  std::size_t p = 0;
  int result = 0;
  for (;;) {
    const Key key = s.console.read_key();
    if (key.kind == Key::Kind::end_of_input) throw InputEnded();
    if (key.kind == Key::Kind::outside_cp437) {
      // Nothing the field could hold: the bell says it was not taken.
      s.console.write("\a");
      continue;
    }
    if (key.kind == Key::Kind::extended) {
      if (key.code == 3) continue;  // the PC's Ctrl-2 null: ignored
      result = key.code;
      break;
    }
    const int c = key.code;
    if (c == 8) {
      // Only p steps back. The character stays in the buffer, but it is overwritten or lies beyond
      // the part copied.
      if (p > 0) {
        s.console.write("\b \b");
        --p;
      }
      continue;
    }
    if (c == key_code::enter || c == key_code::tab || c == key_code::esc) {
      result = c;
      break;
    }
    if (c < 32) continue;
    if (kind == FieldKind::text) {
      buffer[p++] = static_cast<char>(c);
      write_text(s, std::string_view(&buffer[p - 1], 1));
      if (p == length) {
        result = key_code::filled;
        break;
      }
    } else if (c >= '0' && c <= '9' && p < length) {
      buffer[p++] = static_cast<char>(c);
      write_text(s, std::string_view(&buffer[p - 1], 1));
    } else {
      // Reached by a character that is no digit and by a digit too many: a full numeric field does
      // not end by itself but waits for an ending key.
      s.console.write("\a");
    }
  }
  // This runs for every ending key, Esc included. Text replaces just the positions typed: 12 over
  // ABCDEF leaves 12CDEF. In a numeric field of six, 12 has a pad of 4 and gives 000012; with no
  // digit typed the old value stays.
  if (kind == FieldKind::text) {
    for (std::size_t i = 0; i < p; ++i) field[i] = buffer[i];
  } else if (p > 0) {
    // Typed digits replace the whole field, right-aligned with zeros.
    const std::size_t pad = length - p;
    for (std::size_t i = 0; i < length; ++i) field[i] = i < pad ? '0' : buffer[i - pad];
  }
  return result;
}

}  // namespace gm
