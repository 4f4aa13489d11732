#include "platform/key_decoder.h"

#include "platform/cp437.h"

namespace gm {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kLf = 0x0A;

bool is_parameter(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool is_final(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
bool is_digit(unsigned char b) { return b >= '0' && b <= '9'; }

bool all_digits(std::string_view s) {
  for (char c : s) {
    if (!is_digit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The key of a "CSI number ~" form (VT220, xterm, rxvt, the Linux console).
int tilde_key(int number) {
  switch (number) {
    case 1: case 7: return scan::home;
    case 2: return scan::ins;
    case 3: return scan::del;
    case 4: case 8: return scan::end;
    case 5: return scan::page_up;
    case 6: return scan::page_down;
    case 11: return scan::f1;
    case 12: return scan::f2;
    case 13: return scan::f3;
    case 14: return scan::f4;
    case 15: return scan::f5;
    case 17: return scan::f6;
    case 18: return scan::f7;
    case 19: return scan::f8;
    case 20: return scan::f9;
    case 21: return scan::f10;
    case 23: return scan::f11;
    case 24: return scan::f12;
    default: return scan::unknown;
  }
}

// The key of a cursor or function key sent as CSI or SS3 and a letter.
int letter_key(unsigned char final_byte) {
  switch (final_byte) {
    case 'A': case 'a': return scan::up;
    case 'B': case 'b': return scan::down;
    case 'C': case 'c': return scan::right;
    case 'D': case 'd': return scan::left;
    case 'H': return scan::home;
    case 'F': return scan::end;
    case 'P': return scan::f1;
    case 'Q': return scan::f2;
    case 'R': return scan::f3;
    case 'S': return scan::f4;
    default: return scan::unknown;
  }
}

}  // namespace

Key KeyDecoder::next_key() {
  const Key k = keys_.front();
  keys_.pop_front();
  return k;
}

void KeyDecoder::add(std::string_view bytes) {
  for (char c : bytes) add_byte(static_cast<unsigned char>(c));
  after_cr_ = false;
}

void KeyDecoder::add_byte(unsigned char b) {
  const bool after_cr = after_cr_;
  after_cr_ = false;
  switch (state_) {
    case State::ground: ground(b, after_cr); break;
    case State::utf8: utf8(b); break;
    case State::escape: escape(b); break;
    case State::csi: csi(b); break;
    case State::csi_bracket: csi_bracket(b); break;
    case State::ss3: ss3(b); break;
    case State::mouse:
      if (--skip_ == 0) state_ = State::ground;
      break;
  }
}

void KeyDecoder::ground(unsigned char b, bool after_cr) {
  if (b < 0x80) {
    switch (b) {
      case 0x00: return;  // Ctrl-@ has no code of its own here
      case kEsc: state_ = State::escape; return;
      case 0x7F: case 0x08: emit_char(8); return;
      case kCr: emit_char(13); after_cr_ = true; return;
      case kLf:
        if (!after_cr) emit_char(13);
        return;
      default: emit_char(b); return;
    }
  }
  // The lead byte of a UTF-8 character, with the range its first
  // continuation byte must fall in (no overlong forms, no surrogates, nothing
  // beyond U+10FFFF).
  next_low_ = 0x80;
  next_high_ = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    code_point_ = b & 0x1F;
    continuation_left_ = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    code_point_ = b & 0x0F;
    continuation_left_ = 2;
    if (b == 0xE0) next_low_ = 0xA0;
    if (b == 0xED) next_high_ = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    code_point_ = b & 0x07;
    continuation_left_ = 3;
    if (b == 0xF0) next_low_ = 0x90;
    if (b == 0xF4) next_high_ = 0x8F;
  } else {
    return;  // a stray continuation byte or a byte UTF-8 never uses
  }
  state_ = State::utf8;
}

void KeyDecoder::utf8(unsigned char b) {
  if (b < next_low_ || b > next_high_) {
    // The character was cut short: drop it and read b on its own.
    state_ = State::ground;
    ground(b, false);
    return;
  }
  code_point_ = (code_point_ << 6) | (b & 0x3F);
  next_low_ = 0x80;
  next_high_ = 0xBF;
  if (--continuation_left_ > 0) return;
  state_ = State::ground;
  const int c = unicode_to_cp437(code_point_);
  emit(c > 0 ? Key::character(c) : Key::outside_cp437());
}

void KeyDecoder::escape(unsigned char b) {
  sequence_.clear();
  overflow_ = false;
  switch (b) {
    case '[': state_ = State::csi; return;
    case 'O': state_ = State::ss3; return;
    case kEsc:
      emit_char(27);  // the first of two is a lone Esc; the second waits
      return;
    default:
      emit_char(27);
      state_ = State::ground;
      ground(b, false);
      return;
  }
}

void KeyDecoder::keep(unsigned char b) {
  if (sequence_.size() < max_held_bytes) {
    sequence_.push_back(static_cast<char>(b));
  } else {
    overflow_ = true;  // read on to the end, but the sequence is unknown
  }
}

void KeyDecoder::abandon(unsigned char b) {
  emit_unknown();
  state_ = State::ground;
  sequence_.clear();
  ground(b, false);
}

void KeyDecoder::csi(unsigned char b) {
  if (sequence_.empty() && !overflow_) {
    if (b == '[') {
      state_ = State::csi_bracket;
      return;
    }
    if (b == 'M') {
      // An X10 mouse report: three raw bytes follow.
      emit_unknown();
      state_ = State::mouse;
      skip_ = 3;
      return;
    }
  }
  // rxvt ends its shifted editing keys with '$' instead of '~'.
  if (b == '$' && !sequence_.empty() && !overflow_ && all_digits(sequence_)) {
    finish_csi(b);
    return;
  }
  if (is_parameter(b) || is_intermediate(b)) {
    keep(b);
    return;
  }
  if (is_final(b)) {
    finish_csi(b);
    return;
  }
  abandon(b);
}

void KeyDecoder::finish_csi(unsigned char final_byte) {
  state_ = State::ground;
  const std::string_view seq = sequence_;
  int key = scan::unknown;
  if (!overflow_) {
    const std::string_view first = seq.substr(0, seq.find(';'));
    // Only numbers and ';': no private marker, sub-parameter or intermediate.
    const bool plain = seq.find_first_not_of("0123456789;") == std::string_view::npos;
    if (plain) {
      if (final_byte == '~' || final_byte == '^' || final_byte == '@' || final_byte == '$') {
        if (!first.empty() && first.size() <= 3) {
          int number = 0;
          for (char c : first) number = number * 10 + (c - '0');
          key = tilde_key(number);
        }
      } else if (final_byte == 'Z' && seq.empty()) {
        key = scan::back_tab;
      } else if (final_byte >= 'a' && final_byte <= 'd') {
        if (seq.empty()) key = letter_key(final_byte);  // rxvt's shifted arrows
      } else if (first.empty() || first == "1") {
        // xterm: no parameter, or 1 and a modifier (ESC [ 1 ; 5 P).
        key = letter_key(final_byte);
      }
    }
  }
  sequence_.clear();
  emit(Key::extended(key));
}

void KeyDecoder::csi_bracket(unsigned char b) {
  if (b >= 'A' && b <= 'E') {
    state_ = State::ground;
    emit(Key::extended(scan::f1 + (b - 'A')));
    return;
  }
  if (is_final(b)) {
    state_ = State::ground;
    emit_unknown();
    return;
  }
  abandon(b);
}

void KeyDecoder::ss3(unsigned char b) {
  if (is_parameter(b)) {
    keep(b);  // a modifier, as in ESC O 5 P
    return;
  }
  if (is_final(b)) {
    finish_ss3(b);
    return;
  }
  abandon(b);
}

void KeyDecoder::finish_ss3(unsigned char final_byte) {
  state_ = State::ground;
  const bool overflow = overflow_;
  sequence_.clear();
  if (overflow) {
    emit_unknown();
    return;
  }
  // The keypad in application mode sends its keys as SS3 and a letter.
  if (final_byte == 'M') {
    emit_char(13);
    return;
  }
  if (final_byte >= 'p' && final_byte <= 'y') {
    emit_char('0' + (final_byte - 'p'));
    return;
  }
  switch (final_byte) {
    case 'j': emit_char('*'); return;
    case 'k': emit_char('+'); return;
    case 'l': emit_char(','); return;
    case 'm': emit_char('-'); return;
    case 'n': emit_char('.'); return;
    case 'o': emit_char('/'); return;
    case 'X': emit_char('='); return;
    default: emit(Key::extended(letter_key(final_byte))); return;
  }
}

void KeyDecoder::timeout() {
  switch (state_) {
    case State::ground:
      return;
    case State::escape:
      emit_char(27);
      break;
    case State::csi:
    case State::ss3:
      if (sequence_.empty() && !overflow_) {
        // Esc and a key typed slowly after it, such as Alt+[ or Alt+O.
        emit_char(27);
        emit_char(state_ == State::csi ? '[' : 'O');
      } else {
        emit_unknown();
      }
      break;
    case State::csi_bracket:
      emit_unknown();
      break;
    case State::utf8:
    case State::mouse:
      break;  // a cut-off character or report is dropped
  }
  state_ = State::ground;
  sequence_.clear();
  overflow_ = false;
}

}  // namespace gm
