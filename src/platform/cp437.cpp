/*
 * Converts between code page 437 bytes and Unicode through two glyph tables, with byte 127 handled
 * apart. Going out, cp437_to_unicode finds the glyph and append_utf8 encodes it;
 * cp437_name_to_utf8 looks up glyphs only from 128 up. Coming in, decode_utf8 checks and decodes
 * one character, unicode_to_cp437 searches for its byte, and read_utf8_as_cp437 keeps the raw byte
 * when either fails. No state is kept between calls.
 */
#include "platform/cp437.h"

#include <array>

namespace gm {
namespace {

// Glyphs of codes 0 to 31 and 127 (the PC shows them as pictures) and the
// upper half 128 to 255.
constexpr std::array<char32_t, 32> kLow = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by byte minus 128. unicode_to_cp437 searches this same table, so a changed entry changes
// both directions.
constexpr std::array<char32_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

}  // namespace

char32_t cp437_to_unicode(unsigned char c) {
  if (c < 32) return kLow[c];
  if (c == 127) return 0x2302;  // ⌂
  if (c < 128) return c;
  return kHigh[c - 128];
}

// The glyphs of bytes 0 to 31 and 127 are not searched, so U+263A gives 0 although byte 1 shows
// it. U+00E9 sits at index 2 of kHigh and gives 130.
int unicode_to_cp437(char32_t cp) {
  if (cp >= 32 && cp < 127) return static_cast<int>(cp);
  for (int i = 0; i < 128; ++i) {
    if (kHigh[i] == cp) return 128 + i;
  }
  return 0;
}

// The lead byte carries the length and the top bits, each later byte six more: U+00E9 becomes C3
// A9.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

namespace {
bool plain_ascii(unsigned char c) { return c >= 32 && c < 127; }
}  // namespace

void append_cp437_as_utf8(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    // Runs of plain ASCII, most of any text, go across whole.
    std::size_t run = i;
    while (run < text.size() && plain_ascii(static_cast<unsigned char>(text[run]))) ++run;
    out.append(text.data() + i, run - i);
    // Text that ends in a plain run stops here, before text[run] would be read past the end.
    if (run == text.size()) return;
    append_utf8(out, cp437_to_unicode(static_cast<unsigned char>(text[run])));
    i = run + 1;
  }
}

std::string cp437_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  append_cp437_as_utf8(out, text);
  return out;
}

std::string cp437_name_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Bypasses the low glyphs: a line feed stays 0A here, where cp437_to_utf8 would write U+25D9.
    if (c < 128) {
      out.push_back(ch);
    } else {
      append_utf8(out, kHigh[c - 128]);
    }
  }
  return out;
}

bool decode_utf8(std::string_view text, char32_t& cp, std::size_t& length) {
  // Stays 1 until every check has passed, so after a failure a caller can step over just the lead
  // byte.
  length = 1;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) {
    cp = lead;
    return true;
  }
  std::size_t n;
  char32_t min;
  if ((lead & 0xE0) == 0xC0) {
    n = 2, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    n = 3, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    n = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return false;
  }
  if (text.size() < n) return false;
  for (std::size_t i = 1; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) != 0x80) return false;
    cp = cp << 6 | (c & 0x3F);
  }
  // min catches overlong forms: C1 81 decodes to 0x41, below the 0x80 a two-byte form must reach.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  length = n;
  return true;
}

std::size_t read_utf8_as_cp437(std::string_view bytes, char& out) {
  if (bytes.empty()) return 0;
  // Set before any check, so each return of 1 below hands back the raw byte.
  out = bytes[0];
  if (static_cast<unsigned char>(out) < 0x80) return 1;
  char32_t cp = 0;
  std::size_t length = 1;
  if (!decode_utf8(bytes, cp, length)) return 1;  // not UTF-8: a code page 437 byte
  const int c = unicode_to_cp437(cp);
  // decode_utf8 refuses overlong forms, so a multi-byte character is never ASCII and c below 128
  // can only be 0. The euro sign, E2 82 AC, ends here and its three bytes are then taken singly.
  if (c < 128) return 1;  // code page 437 has no such character
  out = static_cast<char>(c);
  return length;
}

std::string utf8_to_cp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char c = 0;
    // At least one byte is taken from text that is not empty, so the loop ends.
    text.remove_prefix(read_utf8_as_cp437(text, c));
    out.push_back(c);
  }
  return out;
}

}  // namespace gm
