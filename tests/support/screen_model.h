#pragma once
// An 80 x 25 terminal that understands exactly the output the program may
// send: clear, cursor position (short and three-digit forms), the three
// attributes, CR, LF, backspace, bell and UTF-8 text of code page 437
// characters, and the switches to and from the alternate screen (ESC [ ?
// 1049 h and l) that the real console makes around raw mode. Anything else
// is counted as an unexpected sequence.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ui/terminal.h"

namespace gm::test {

struct Cell {
  unsigned char ch = ' ';  // code page 437
  Attribute attr = Attribute::normal;
};

class ScreenModel {
 public:
  ScreenModel();
  void feed(std::string_view bytes);

  // Rows and columns from 1. Text is code page 437.
  std::string row_text(int row) const;
  std::string text(int row, int column, int length) const;
  Attribute attr(int row, int column) const;
  // True when every cell of the span has the attribute.
  bool all_attr(int row, int column, int length, Attribute a) const;
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  // Where the next character will land (after a pending wrap at column 80).
  int next_row() const;
  int next_column() const;
  Attribute current_attribute() const { return attr_; }

  // The alternate screen is shown; the normal one waits underneath.
  bool alternate() const { return alternate_; }
  int bells() const { return bells_; }
  int clears() const { return clears_; }
  const std::vector<std::string>& unexpected() const { return unexpected_; }
  // The whole screen, one line per row, for failure messages.
  std::string dump() const;

 private:
  void put(unsigned char ch);
  void line_feed();
  void sequence(std::string_view params, char final_byte);

  struct Page {
    std::array<std::array<Cell, 80>, 25> cells{};
    int row = 1, column = 1;
    bool pending_wrap = false;
    Attribute attr = Attribute::normal;
  };
  void switch_screen(bool to_alternate);

  std::array<std::array<Cell, 80>, 25> cells_{};
  int row_ = 1;
  int column_ = 1;
  bool pending_wrap_ = false;
  Attribute attr_ = Attribute::normal;
  bool alternate_ = false;
  Page normal_;  // the normal screen while the alternate one is shown
  int bells_ = 0;
  int clears_ = 0;
  std::vector<std::string> unexpected_;
  std::string partial_;  // an incomplete sequence or UTF-8 character
};

}  // namespace gm::test
