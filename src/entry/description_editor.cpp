#include "entry/description_editor.h"

#include <cassert>
#include <span>
#include <string_view>

#include "entry/editor_state.h"
#include "memlet_file/main_screen.h"
#include "memlet_file/record_display.h"
#include "records/word_wrap.h"
#include "ui/help_viewer.h"
#include "ui/screen_owner.h"
#include "ui/terminal.h"

namespace gm {
namespace {

static_assert(editor_line_width == static_cast<int>(description_line_width));

constexpr std::string_view insert_not_active = "INSERT NOT ACTIVE FOR THIS RELEASE-HIT ENTER";
constexpr std::string_view delete_not_active = "DELETE NOT ACTIVE FOR THIS RELEASE-HIT ENTER";

class DescriptionEditor {
 public:
  explicit DescriptionEditor(MemletRun s)
      : s_(s), buffer_(s.memlet.description_buffer), main_screen_(s, '1', [this] { repaint(); }) {}
  int run();

 private:
  char& at(int position) { return buffer_[static_cast<std::size_t>(position - 1)]; }
  std::string_view line_text(int line) const {
    return buffer_.view().substr(static_cast<std::size_t>(EditorState::first_position(line) - 1),
                                 editor_line_width);
  }
  void write_line(int line, Attribute attribute);
  void write_char_at(int row, int column, char c);
  void advance() {
    ++e_.position;
    ++e_.column;
  }
  void change_line();
  void wrap(WrapScan scan);
  void left();
  void go_to_line(int line);
  void blank_rest();
  void repaint();
  int read_key();

  MemletRun s_;
  Field<400>& buffer_;
  EditorState e_;
  // While the editor runs, help gives the main screen back through it.
  ScreenOwner main_screen_;
};

void DescriptionEditor::write_line(int line, Attribute attribute) {
  move_cursor3(s_, line + 12, editor_left_column);
  if (attribute != Attribute::normal) set_attribute(s_, attribute);
  write_text(s_, line_text(line));
  if (attribute != Attribute::normal) set_attribute(s_, Attribute::normal);
}

void DescriptionEditor::write_char_at(int row, int column, char c) {
  move_cursor3(s_, row, column);
  write_text(s_, std::string_view(&c, 1));
}

// The cursor has left column 64: the next line becomes the current one and
// a word cut by the line end follows the cursor.
void DescriptionEditor::change_line() {
  const WrapScan scan{e_.row, e_.position - 1, e_.column - 1};
  e_.column = editor_left_column;
  write_line(e_.line, Attribute::normal);
  ++e_.row;
  ++e_.line;
  write_line(e_.line, Attribute::reverse);
  wrap(scan);
}

void DescriptionEditor::wrap(WrapScan scan) {
  const int first = scan.last_position - editor_line_width + 1;
  const int moved = static_cast<int>(wrapped_word_length(
      buffer_.view().substr(static_cast<std::size_t>(first - 1), editor_line_width)));
  int from_column = scan.column - moved + 1;
  for (int from = scan.last_position - moved + 1; from <= scan.last_position; ++from, ++from_column) {
    const char c = at(from);
    at(e_.position) = c;
    at(from) = ' ';
    write_char_at(scan.left_row, from_column, ' ');
    write_char_at(e_.row, e_.column, c);
    advance();
  }
}

// Left at the first column of a later line goes to the last column of the
// line above, so that position and column keep describing the same place.
void DescriptionEditor::left() {
  if (e_.column > editor_left_column) {
    --e_.position;
    --e_.column;
    return;
  }
  if (e_.line == 1) return;  // position 1: nowhere to go
  write_line(e_.line, Attribute::normal);
  --e_.line;
  --e_.row;
  e_.column = editor_right_column;
  --e_.position;
  write_line(e_.line, Attribute::reverse);
}

void DescriptionEditor::go_to_line(int line) {
  if (line < 1) line = 1;
  e_.line = line;
  e_.row = line + 12;
  e_.column = editor_left_column;
  e_.position = EditorState::first_position(line);
}

// Every character from the cursor to position 400 becomes a space, and each
// line from the cursor's on is written again once blanked.
void DescriptionEditor::blank_rest() {
  bool first_pass = true;
  for (;;) {
    if (!first_pass && (e_.position - 1) % editor_line_width == 0) {
      write_line(e_.line, Attribute::normal);
      e_.column = editor_left_column;
      ++e_.row;
      ++e_.line;
    }
    first_pass = false;
    if (e_.line > editor_lines) return;
    at(e_.position) = ' ';
    advance();
  }
}

// The main screen after help: the memlet's fields and the lines as typed so
// far, none highlighted; the next line change or Up or Down highlights one
// again.
void DescriptionEditor::repaint() {
  paint_main_screen(s_);
  show_memlet_fields(s_);
  for (int line = 1; line <= editor_lines; ++line) write_line(line, Attribute::normal);
}

int DescriptionEditor::read_key() {
  assert(e_.consistent());
  move_cursor3(s_, e_.row, e_.column);
  return accept_field(s_, std::span<char>(&at(e_.position), 1), FieldKind::text);
}

int DescriptionEditor::run() {
  bool advanced = false;
  int code = 0;
  for (;;) {
    if (e_.position > editor_last_position) return code;
    if (advanced && e_.past_line_end()) change_line();

    code = read_key();
    advanced = false;
    switch (code) {
      case scan::f1:
        show_help(s_);
        break;
      case scan::left:
        left();
        break;
      case scan::ins:
        show_message_and_wait(s_, insert_not_active);
        break;
      case scan::del:
        show_message_and_wait(s_, delete_not_active);
        break;
      case scan::down:
        write_line(e_.line, Attribute::normal);
        if (e_.line == editor_lines) {
          // Down on the last line ends the editing past the end.
          e_.line = editor_lines + 1;
          e_.row = e_.line + 12;
          e_.position = editor_last_position + 1;
          e_.column = editor_left_column;
          return code;
        }
        go_to_line(e_.line + 1);
        write_line(e_.line, Attribute::reverse);
        break;
      case scan::up:
        write_line(e_.line, Attribute::normal);
        go_to_line(e_.line - 1);
        write_line(e_.line, Attribute::reverse);
        break;
      case scan::f4:
        write_line(e_.line, Attribute::normal);
        blank_rest();
        return code;
      case key_code::esc:
      case scan::f3:
        write_line(e_.line, Attribute::normal);
        return code;
      default:
        // A typed character, Right, Enter, Tab and every other key move on.
        advance();
        advanced = true;
        break;
    }
  }
}

}  // namespace

int edit_description(MemletRun s) { return DescriptionEditor(s).run(); }

}  // namespace gm
