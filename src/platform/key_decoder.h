#pragma once
// Turns the bytes a terminal sends into keys, with no I/O of its own: the
// console feeds it what each read returned and tells it when the escape time
// ran out without another byte.
//
// Ordinary text arrives as UTF-8 and leaves as code page 437 characters; a
// character code page 437 has no form for leaves as Key::outside_cp437.
// The escape sequences of the usual terminals (xterm, VT220, rxvt, the Linux
// console, tmux and screen) become PC scan codes; any other sequence is read
// to its end and reported once as scan::unknown, so none of its bytes is
// mistaken for typing. Keys arrive only as CSI (ESC [) and SS3 (ESC O)
// sequences: ESC and any other byte is the Esc key and then that byte, since
// keys typed ahead arrive glued together in one read.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "platform/key.h"

namespace gm {

class KeyDecoder {
 public:
  // The bytes of one read. A LF straight after a CR of the same read belongs
  // to the same Enter.
  void add(std::string_view bytes);
  // No byte followed within the escape time (or the input ended): a lone
  // ESC is the Esc key, a half-read sequence is dropped.
  void timeout();
  // True while bytes are held that the next byte (or a timeout) decides.
  bool pending() const { return state_ != State::ground; }

  bool has_key() const { return !keys_.empty(); }
  // The oldest decoded key; call only when has_key().
  Key next_key();

  // Bytes of a sequence kept for its decision; never more than a few.
  std::size_t held_bytes() const { return sequence_.size(); }
  static constexpr std::size_t max_held_bytes = 16;

 private:
  enum class State {
    ground,
    utf8,
    escape,
    csi,
    csi_bracket,  // ESC [ [ of the Linux console's F1 to F5
    ss3,
    mouse,  // the three raw bytes of an X10 mouse report
  };

  void add_byte(unsigned char b);
  void ground(unsigned char b, bool after_cr);
  void utf8(unsigned char b);
  void escape(unsigned char b);
  void csi(unsigned char b);
  void csi_bracket(unsigned char b);
  void ss3(unsigned char b);
  void finish_csi(unsigned char final_byte);
  void finish_ss3(unsigned char final_byte);
  // A sequence broken off by a byte that cannot belong to it: the sequence
  // is unknown and the byte starts afresh.
  void abandon(unsigned char b);
  void keep(unsigned char b);

  void emit(Key k) { keys_.push_back(k); }
  void emit_char(int c) { keys_.push_back(Key::character(c)); }
  void emit_unknown() { keys_.push_back(Key::extended(scan::unknown)); }

  State state_ = State::ground;
  bool after_cr_ = false;
  // Parameter and intermediate bytes of the sequence being read.
  std::string sequence_;
  bool overflow_ = false;
  int skip_ = 0;
  // UTF-8 in progress.
  char32_t code_point_ = 0;
  int continuation_left_ = 0;
  unsigned char next_low_ = 0x80, next_high_ = 0xBF;
  std::deque<Key> keys_;
};

}  // namespace gm
