#pragma once
#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace gm {

// A fixed-width character field, as in the records and on the screens.
// It is exactly N bytes (no terminator), so records can be laid out with it.
template <std::size_t N>
struct Field {
  std::array<char, N> c;

  static constexpr std::size_t width = N;

  Field() { c.fill(' '); }
  explicit Field(std::string_view text) { assign(text); }

  // Left-aligned and padded with spaces; longer text is cut to the width.
  void assign(std::string_view text) {
    c.fill(' ');
    text.copy(c.data(), text.size() < N ? text.size() : N);
  }
  void fill(char ch) { c.fill(ch); }
  bool is_blank() const { return view().find_first_not_of(' ') == std::string_view::npos; }

  char* data() { return c.data(); }
  const char* data() const { return c.data(); }
  char& operator[](std::size_t i) { return c[i]; }
  const char& operator[](std::size_t i) const { return c[i]; }
  std::string_view view() const { return std::string_view(c.data(), N); }
  std::string str() const { return std::string(c.data(), N); }
  std::span<char> span() { return std::span<char>(c.data(), N); }

  bool operator==(std::string_view text) const { return view() == text; }
  bool operator==(const Field&) const = default;
};

// A number 0-99 as two decimal digits at p, as the fixed-width date and
// number fields hold it, and those two digits read back.
inline void put_two_digits(char* p, int value) {
  p[0] = static_cast<char>('0' + value / 10 % 10);
  p[1] = static_cast<char>('0' + value % 10);
}
constexpr int two_digits(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }
// Whether the two characters at p are decimal digits.
constexpr bool is_two_digits(const char* p) { return p[0] >= '0' && p[0] <= '9' && p[1] >= '0' && p[1] <= '9'; }
// The two digits at p as a number, or -1 for anything else (the "^^" of a
// date part left free, blanks).
constexpr int two_digit_number(const char* p) { return is_two_digits(p) ? two_digits(p) : -1; }

// Text without its trailing blanks: what a blank-padded field holds.
constexpr std::string_view trim_right(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Takes a record read from a file into a record area of area_size bytes:
// the stored bytes, and spaces for the rest of the area.
inline void load_record(char* area, std::size_t area_size, std::string_view stored) {
  const std::size_t n = stored.size() < area_size ? stored.size() : area_size;
  std::memcpy(area, stored.data(), n);
  std::memset(area + n, ' ', area_size - n);
}

// The same for an area of which only the first `used` bytes may hold
// anything but spaces, so only those are blanked. Returns the new count.
inline std::size_t load_record(char* area, std::size_t area_size, std::string_view stored, std::size_t used) {
  const std::size_t n = stored.size() < area_size ? stored.size() : area_size;
  std::memcpy(area, stored.data(), n);
  if (used > area_size) used = area_size;
  if (used > n) std::memset(area + n, ' ', used - n);
  return n;
}

}  // namespace gm
