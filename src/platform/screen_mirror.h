#pragma once
// A copy of what the program has drawn on the terminal, kept from the bytes
// it writes, so that the whole screen can be drawn again when the terminal
// lost it: after the window was made too small and then big enough again,
// or after the program was stopped and resumed. It follows the little the
// program sends (clear, cursor position, attributes, CR, LF, Backspace and
// UTF-8 text) on a screen of screen_size; anything else it passes over.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal_size.h"

namespace gm {

class ScreenMirror {
 public:
  ScreenMirror();
  void feed(std::string_view bytes);
  // The bytes that draw the screen as it stands, then put the cursor and
  // the attribute back where they were.
  std::string redraw() const;

 private:
  struct Cell {
    std::array<char, 4> glyph{' '};
    std::uint8_t length = 1;
    std::uint8_t attribute = 0;  // index into attributes_
  };
  enum class State { ground, escape, csi, utf8 };

  void byte(unsigned char b);
  void put_glyph();
  void line_feed();
  void control_sequence(char final_byte);
  std::uint8_t attribute_index(const std::string& parameters);
  Cell& at(int row, int column) { return cells_[static_cast<std::size_t>((row - 1) * columns + column - 1)]; }
  const Cell& at(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns + column - 1)];
  }
  void append_attribute(std::string& out, std::uint8_t attribute) const;

  static constexpr int rows = screen_size.rows;
  static constexpr int columns = screen_size.columns;
  // More attributes than any screen uses; beyond them a cell is shown plain.
  static constexpr std::size_t max_attributes = 16;

  std::vector<Cell> cells_;
  // The parameters of each attribute seen, as sent ("0;7"); the first is
  // the terminal's normal one.
  std::vector<std::string> attributes_{""};
  std::uint8_t attribute_ = 0;
  int row_ = 1;
  int column_ = 1;
  bool pending_wrap_ = false;  // column 80 written: the next glyph wraps
  State state_ = State::ground;
  std::string parameters_;
  std::array<char, 4> glyph_{};
  std::uint8_t glyph_length_ = 0;
  std::uint8_t glyph_needed_ = 0;
};

}  // namespace gm
