#include "support/proof_keys.h"

#include <iterator>

namespace gm::test {
namespace {

// Keys as xterm, VT220, rxvt, the Linux console and tmux send them.
const char* const kKnownKeys[] = {
    "\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS",                  // F1-F4, SS3
    "\x1b[11~", "\x1b[12~", "\x1b[13~", "\x1b[14~",          // F1-F4, VT220/rxvt
    "\x1b[[A", "\x1b[[B", "\x1b[[C", "\x1b[[D", "\x1b[[E",  // F1-F5, Linux console
    "\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~",
    "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D",                  // arrows, CSI
    "\x1bOA", "\x1bOB", "\x1bOC", "\x1bOD",                  // arrows, SS3
    "\x1b[1;5A", "\x1b[1;2P", "\x1b[1;3C", "\x1b[1;9D",      // with modifiers
    "\x1b[H", "\x1b[F", "\x1b[1~", "\x1b[4~", "\x1b[7~", "\x1b[8~", "\x1bOH", "\x1bOF",
    "\x1b[2~", "\x1b[3~", "\x1b[5~", "\x1b[6~",              // Ins Del PgUp PgDn
    "\x1b[Z",                                                // Shift-Tab
    "\x1b[200~pasted\x1b[201~",                              // bracketed paste
    "\x1b[M !!", "\x1b[<0;10;5M",                            // mouse reports
    "\x1b]0;title\x07", "\x1bP1$r\x1b\\",                    // OSC, DCS
    "\r", "\r\n", "\n", "\t", "\x7f", "\b",
};

const char* const kFragments[] = {
    "\x1b", "\x1b[", "\x1b[1", "\x1b[1;", "\x1b[1;5", "\x1bO", "\x1b[[", "\x1b[2", "\x1b[24",
    "\x1b]", "\x1b]0;no end", "\x1bP", "\x1b[M", "\x1b[<", "\x1b[?1049h", "\x1b[99999999999999~",
    "\x1b[;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;A", "\x1b\x1b",
    "\x1b\x1b[A", "\x1b[\x1b", "\x1bO\x1b", "\x1b[1;5\x1bOP",
};

}  // namespace

std::string KeyNoise::printable(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(' ' + pick(95)));
  return s;
}

std::string KeyNoise::control() {
  static const char codes[] = "\x00\x01\x02\x03\x04\x07\x08\x0a\x0d\x0e\x11\x13\x14\x15\x16"
                              "\x17\x19\x1a\x1c\x1d\x1e\x1f\x7f";
  return std::string(1, codes[pick(sizeof codes - 1)]);
}

std::string KeyNoise::known_key() { return kKnownKeys[pick(static_cast<int>(std::size(kKnownKeys)))]; }

std::string KeyNoise::sequence_fragment() {
  std::string s = kFragments[pick(static_cast<int>(std::size(kFragments)))];
  // Half of them run into ordinary typing at once, the rest end the chunk
  // and wait out the escape time.
  if (pick(2) == 0) s += printable(1 + pick(3));
  return s;
}

std::string KeyNoise::utf8() {
  static const char* const forms[] = {
      "\xc3\xa9",          // é, in code page 437
      "\xe2\x94\x80",      // a box line
      "\xe2\x82\xac",      // €, not in code page 437
      "\xf0\x9f\x98\x80",  // an emoji
      "\xc3",              // cut short
      "\xe2\x94",          // cut short
      "\x80", "\xbf",      // stray continuation bytes
      "\xc0\xaf",          // overlong
      "\xed\xa0\x80",      // a surrogate
      "\xf5\x80\x80\x80",  // beyond U+10FFFF
      "\xfe", "\xff",
  };
  if (pick(4) == 0) return std::string(1, static_cast<char>(0x80 + pick(128)));
  return forms[pick(static_cast<int>(std::size(forms)))];
}

std::string KeyNoise::chunk() {
  const int kind = pick(100);
  if (kind < 35) return printable(1 + pick(8));
  if (kind < 50) return known_key();
  if (kind < 62) return control();
  if (kind < 74) return sequence_fragment();
  if (kind < 84) return utf8();
  if (kind < 86) return printable(200 + pick(1800));  // a long paste
  if (kind < 92) {
    // Values the entries accept, so that the noise gets through whole
    // actions now and then: times, day fields, dates, F3 to save.
    static const char* const values[] = {"0930", "    ", "2359", "MON^", "FRI3", "    ",
                                         "122590", "^^^^^^", "^^1587", "010188", "011088",
                                         "\x1bOR", "\x1bOR", "\x1bOS", "\r"};
    return values[pick(static_cast<int>(std::size(values)))];
  }
  // Keys that keep the program busy: digits for numbers and dates, the
  // action letters, Y for a delete.
  static const char busy[] = "0123456789ACDFBILPYSy^";
  std::string s;
  for (int i = 0, n = 1 + pick(6); i < n; ++i) s.push_back(busy[pick(sizeof busy - 1)]);
  return s;
}

}  // namespace gm::test
