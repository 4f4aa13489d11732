/*
 * Turns the program's output bytes into a grid of cells that tests can question. feed splits the
 * stream into control bytes, escape sequences and UTF-8 characters; sequence acts on the escapes,
 * and put stores characters at the cursor. Input cut off in the middle waits in partial_ for the
 * next feed, so chunk borders don't matter. What the model doesn't know goes into unexpected_ and
 * reading goes on, so a test has to look there to notice it.
 */
#include "support/screen_model.h"

#include <cstdio>

#include "platform/cp437.h"

namespace gm::test {
namespace {

// Returns the lowest code that maps to cp, or -1 when code page 437 lacks it.
int to_cp437(char32_t cp) {
  for (int c = 0; c < 256; ++c) {
    if (cp437_to_unicode(static_cast<unsigned char>(c)) == cp) return c;
  }
  return -1;
}

}  // namespace

ScreenModel::ScreenModel() = default;

void ScreenModel::line_feed() {
  if (row_ < 25) {
    ++row_;
    return;
  }
  // On the last row the cursor stays and the text moves up: row 1 is lost and row 25 becomes blank
  // with the normal attribute.
  for (int r = 0; r < 24; ++r) cells_[r] = cells_[r + 1];
  cells_[24] = {};
}

void ScreenModel::put(unsigned char ch) {
  // The wrap waits for the next character. A full row 25 therefore doesn't scroll until an 81st
  // character comes, and a carriage return or cursor move before that cancels the wrap.
  if (pending_wrap_) {
    pending_wrap_ = false;
    column_ = 1;
    line_feed();
  }
  cells_[row_ - 1][column_ - 1] = Cell{ch, attr_};
  if (column_ == 80) {
    pending_wrap_ = true;
  } else {
    ++column_;
  }
}

// As xterm does: the normal screen and its cursor are kept while the
// alternate screen, cleared on the way in, is shown; on the way back the
// normal screen returns as it was.
void ScreenModel::switch_screen(bool to_alternate) {
  // A repeated switch must do nothing: entering twice would overwrite the saved normal screen with
  // the alternate one.
  if (to_alternate == alternate_) return;
  alternate_ = to_alternate;
  if (to_alternate) {
    normal_ = Page{cells_, row_, column_, pending_wrap_, attr_};
    for (auto& row : cells_) row.fill(Cell{});
    return;
  }
  cells_ = normal_.cells;
  row_ = normal_.row;
  column_ = normal_.column;
  pending_wrap_ = normal_.pending_wrap;
  attr_ = normal_.attr;
}

void ScreenModel::sequence(std::string_view params, char final_byte) {
  if (params == "?1049" && (final_byte == 'h' || final_byte == 'l')) {
    switch_screen(final_byte == 'h');
    return;
  }
  if (final_byte == 'J' && params == "2") {
    // Only the cells are cleared; the cursor and the current attribute stay as they are.
    for (auto& row : cells_) row.fill(Cell{});
    ++clears_;
    return;
  }
  if (final_byte == 'H') {
    const auto semi = params.find(';');
    if (semi != std::string_view::npos) {
      int r = 0, c = 0;
      // Both numbers must be present. Leading zeros do no harm: "006;024" gives row 6, column 24.
      bool ok = semi > 0 && semi + 1 < params.size();
      for (std::size_t i = 0; i < params.size() && ok; ++i) {
        if (i == semi) continue;
        if (params[i] < '0' || params[i] > '9') ok = false;
        (i < semi ? r : c) = (i < semi ? r : c) * 10 + (params[i] - '0');
      }
      // A position off the screen is not clamped: the cursor stays and the sequence is recorded
      // below as unexpected.
      if (ok && r >= 1 && r <= 25 && c >= 1 && c <= 80) {
        row_ = r;
        column_ = c;
        pending_wrap_ = false;
        return;
      }
    }
  }
  if (final_byte == 'm') {
    if (params == "0") { attr_ = Attribute::normal; return; }
    if (params == "0;7") { attr_ = Attribute::reverse; return; }
    if (params == "0;5;7") { attr_ = Attribute::blinking_reverse; return; }
  }
  unexpected_.push_back(std::string(params) + final_byte);
}

void ScreenModel::feed(std::string_view bytes) {
  // Puts the tail kept from the last call in front, so that a sequence split between two reads is
  // parsed whole.
  std::string data = partial_ + std::string(bytes);
  partial_.clear();
  std::size_t i = 0;
  while (i < data.size()) {
    const auto b = static_cast<unsigned char>(data[i]);
    if (b == 0x1b) {
      if (i + 1 >= data.size()) { partial_ = data.substr(i); return; }
      // Only the ESC is skipped; the byte after it is then read as ordinary input.
      if (data[i + 1] != '[') { unexpected_.push_back("ESC"); ++i; continue; }
      std::size_t j = i + 2;
      while (j < data.size() && (static_cast<unsigned char>(data[j]) < 0x40 ||
                                 static_cast<unsigned char>(data[j]) > 0x7e)) ++j;
      if (j >= data.size()) { partial_ = data.substr(i); return; }
      sequence(std::string_view(data).substr(i + 2, j - i - 2), data[j]);
      i = j + 1;
      continue;
    }
    if (b == '\r') { column_ = 1; pending_wrap_ = false; ++i; continue; }
    // The column is kept, so a new line at the left edge needs a CR as well.
    if (b == '\n') { line_feed(); ++i; continue; }
    if (b == '\b') { if (column_ > 1) --column_; pending_wrap_ = false; ++i; continue; }
    if (b == '\a') { ++bells_; ++i; continue; }
    if (b < 0x20 || b == 0x7f) { unexpected_.push_back("ctl" + std::to_string(b)); ++i; continue; }
    if (b < 0x80) { put(b); ++i; continue; }
    // UTF-8
    int len = (b >= 0xF0) ? 4 : (b >= 0xE0) ? 3 : (b >= 0xC0) ? 2 : 1;
    // A continuation byte with no lead byte before it: drop it alone and go on with the next.
    if (len == 1) { unexpected_.push_back("utf8"); ++i; continue; }
    if (i + static_cast<std::size_t>(len) > data.size()) { partial_ = data.substr(i); return; }
    // The mask keeps the lead byte's payload bits. For E2 94 80, len is 3 and the mask 0x0F,
    // leaving 2; the two following bytes make it 0x94 and then 0x2500.
    char32_t cp = b & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(data[i + k]) & 0x3F);
    const int c = to_cp437(cp);
    if (c < 0) unexpected_.push_back("glyph");
    // An unknown character still takes up a cell, as '?', so the text after it keeps its columns.
    put(static_cast<unsigned char>(c < 0 ? '?' : c));
    i += static_cast<std::size_t>(len);
  }
}

std::string ScreenModel::row_text(int row) const { return text(row, 1, 80); }

std::string ScreenModel::text(int row, int column, int length) const {
  std::string out;
  // A span that runs past column 80 is cut there, so the result can be shorter than length. Row
  // and column must start from 1.
  for (int c = column; c < column + length && c <= 80; ++c)
    out.push_back(static_cast<char>(cells_[row - 1][c - 1].ch));
  return out;
}

Attribute ScreenModel::attr(int row, int column) const { return cells_[row - 1][column - 1].attr; }

bool ScreenModel::all_attr(int row, int column, int length, Attribute a) const {
  // Unlike text, this doesn't stop at column 80: the caller must keep the span on the row.
  for (int c = column; c < column + length; ++c)
    if (cells_[row - 1][c - 1].attr != a) return false;
  return true;
}

// A wrap pending on row 25 will scroll, so the next character still lands on row 25.
int ScreenModel::next_row() const { return pending_wrap_ ? (row_ < 25 ? row_ + 1 : 25) : row_; }
int ScreenModel::next_column() const { return pending_wrap_ ? 1 : column_; }

std::string ScreenModel::dump() const {
  std::string out;
  for (int r = 1; r <= 25; ++r) {
    char num[8];
    std::snprintf(num, sizeof num, "%2d|", r);
    out += num;
    out += cp437_to_utf8(row_text(r));
    out += "|\n";
  }
  return out;
}

}  // namespace gm::test
