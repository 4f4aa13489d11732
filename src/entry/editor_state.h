#pragma once
// Where the description editor stands: the line and screen row of the
// cursor, its column and the position in description_buffer.

namespace gm {

inline constexpr int editor_lines = 8;
inline constexpr int editor_line_width = 50;
inline constexpr int editor_first_row = 13;   // line 1
inline constexpr int editor_last_row = 20;    // line 8
inline constexpr int editor_left_column = 15;
inline constexpr int editor_right_column = 64;
inline constexpr int editor_last_position = editor_lines * editor_line_width;  // 400

struct EditorState {
  int line = 1;
  int row = editor_first_row;
  int column = editor_left_column;
  int position = 1;  // 1 to 400, or 401 once the cursor has passed the end

  // Position and column always describe the same place on the line.
  bool consistent() const {
    return row == line + 12 && position == editor_line_width * (line - 1) + (column - 14);
  }
  static int first_position(int line) { return editor_line_width * (line - 1) + 1; }
  // True when the cursor has just come out of column 64 of lines 1 to 7:
  // the position is then the first of lines 2 to 8 (51, 101, ... 351).
  bool past_line_end() const {
    return position > 1 && position <= first_position(editor_lines) &&
           (position - 1) % editor_line_width == 0 && column > editor_right_column;
  }
};

// The line just left, where the word wrap takes a cut word from.
struct WrapScan {
  int left_row;       // screen row of the line left
  int last_position;  // its last position (L)
  int column;         // its last column, 64
};

}  // namespace gm
