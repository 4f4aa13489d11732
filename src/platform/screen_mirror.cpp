/*
 * Bytes written to the terminal run through a small state machine that maintains a grid of cells,
 * a cursor and a current attribute, and redraw() turns that state back into terminal output.
 * feed() passes each byte to byte(), which gathers UTF-8 glyphs for put_glyph() and parameters for
 * control_sequence(). The state outlives each call, so a character or sequence may be split
 * between two feeds. Rows and columns count from 1, as in the cursor sequences.
 */
#include "platform/screen_mirror.h"

namespace gm {
namespace {

void append_position(std::string& out, int row, int column) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
}

// Reads "row;column" of a cursor position; a missing number is 1.
void parse_position(std::string_view p, int& row, int& column) {
  int values[2] = {0, 0};
  int i = 0;
  for (char c : p) {
    if (c == ';') {
      // A second semicolon ends the scan, which keeps the index inside the two values.
      if (++i > 1) break;
    } else if (c >= '0' && c <= '9') {
      // Digits stop counting once the value reaches 10000, so it peaks at 99999 and cannot
      // overflow however many digits arrive.
      if (values[i] < 10000) values[i] = values[i] * 10 + (c - '0');
    }
  }
  row = values[0] == 0 ? 1 : values[0];
  column = values[1] == 0 ? 1 : values[1];
}

}  // namespace

ScreenMirror::ScreenMirror() : cells_(static_cast<std::size_t>(rows * columns)) {}

void ScreenMirror::feed(std::string_view bytes) {
  for (char c : bytes) byte(static_cast<unsigned char>(c));
}

void ScreenMirror::byte(unsigned char b) {
  switch (state_) {
    case State::escape:
      if (b == '[') {
        state_ = State::csi;
        parameters_.clear();
      } else {
        state_ = State::ground;  // a sequence the program does not send
      }
      return;
    case State::csi:
      if (b >= 0x40 && b <= 0x7E) {
        state_ = State::ground;
        control_sequence(static_cast<char>(b));
      } else if (parameters_.size() < 32) {
        // Parameter bytes past 32 are dropped, but the state stays csi so the sequence is still
        // read up to its final byte.
        parameters_.push_back(static_cast<char>(b));
      }
      return;
    case State::utf8:
      if ((b & 0xC0) == 0x80) {
        glyph_[glyph_length_++] = static_cast<char>(b);
        if (glyph_length_ == glyph_needed_) {
          state_ = State::ground;
          put_glyph();
        }
        return;
      }
      state_ = State::ground;  // cut short: dropped
      // The byte that broke the character off is handled below as a fresh one, so an ESC or CR
      // here still takes effect.
      break;
    case State::ground:
      break;
  }
  switch (b) {
    case 0x1B: state_ = State::escape; return;
    case '\r':
      column_ = 1;
      pending_wrap_ = false;
      return;
    case '\n': line_feed(); return;
    case '\b':
      if (column_ > 1) --column_;
      pending_wrap_ = false;
      return;
    default: break;
  }
  if (b < 0x20 || b == 0x7F) return;  // the bell, and codes the program does not send
  glyph_[0] = static_cast<char>(b);
  glyph_length_ = 1;
  if (b < 0x80) {
    glyph_needed_ = 1;
    put_glyph();
    return;
  }
  // The lead byte gives the length: 0xE2 means 3 bytes, while a stray continuation byte such as
  // 0x94 gives 0 and is dropped.
  glyph_needed_ = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  if (glyph_needed_ == 0) return;
  state_ = State::utf8;
}

void ScreenMirror::put_glyph() {
  // The wrap waits for the next glyph, so filling the bottom right cell does not scroll the screen
  // by itself.
  if (pending_wrap_) {
    pending_wrap_ = false;
    column_ = 1;
    line_feed();
  }
  Cell& cell = at(row_, column_);
  cell.glyph = glyph_;
  cell.length = glyph_length_;
  cell.attribute = attribute_;
  if (column_ == columns) {
    pending_wrap_ = true;
  } else {
    ++column_;
  }
}

void ScreenMirror::line_feed() {
  if (row_ < rows) {
    ++row_;
    return;
  }
  // On the bottom row the cursor stays put: the top row is erased and resize() appends a blank
  // one.
  cells_.erase(cells_.begin(), cells_.begin() + columns);
  cells_.resize(static_cast<std::size_t>(rows * columns));
}

std::uint8_t ScreenMirror::attribute_index(const std::string& parameters) {
  if (parameters.empty() || parameters == "0") return 0;
  for (std::size_t i = 0; i < attributes_.size(); ++i) {
    if (attributes_[i] == parameters) return static_cast<std::uint8_t>(i);
  }
  // Entries are never removed or reordered, because cells hold their index.
  if (attributes_.size() == max_attributes) return 0;
  attributes_.push_back(parameters);
  return static_cast<std::uint8_t>(attributes_.size() - 1);
}

void ScreenMirror::control_sequence(char final_byte) {
  switch (final_byte) {
    case 'J':
      if (parameters_ == "2") cells_.assign(cells_.size(), Cell{});
      return;
    case 'H':
    case 'f': {
      int row = 1, column = 1;
      parse_position(parameters_, row, column);
      // parse_position() gives at least 1 and this caps the top end, so at() stays inside the
      // grid.
      row_ = row > rows ? rows : row;
      column_ = column > columns ? columns : column;
      pending_wrap_ = false;
      return;
    }
    case 'm': attribute_ = attribute_index(parameters_); return;
    default: return;
  }
}

void ScreenMirror::append_attribute(std::string& out, std::uint8_t attribute) const {
  out += "\x1b[";
  out += attribute == 0 ? std::string("0") : attributes_[attribute];
  out += 'm';
}

std::string ScreenMirror::redraw() const {
  std::string out = "\x1b[0m\x1b[2J";
  // Tracks the attribute the terminal has now, starting from the reset above, so a sequence goes
  // out only when it changes.
  std::uint8_t shown = 0;
  for (int row = 1; row <= rows; ++row) {
    append_position(out, row, 1);
    for (int column = 1; column <= columns; ++column) {
      const Cell& cell = at(row, column);
      if (cell.attribute != shown) {
        append_attribute(out, cell.attribute);
        shown = cell.attribute;
      }
      out.append(cell.glyph.data(), cell.length);
    }
  }
  if (pending_wrap_) {
    // Writing the last cell again leaves the cursor waiting to wrap there.
    const Cell& cell = at(row_, columns);
    append_position(out, row_, columns);
    // The loop ended on the bottom right cell's attribute, which may differ from this one's.
    append_attribute(out, cell.attribute);
    out.append(cell.glyph.data(), cell.length);
  } else {
    append_position(out, row_, column_);
  }
  append_attribute(out, attribute_);
  return out;
}

}  // namespace gm
