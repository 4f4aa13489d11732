/*
 * Does arithmetic and length handling directly on the digit characters of memlet fields, and fills
 * in the control record. Numbers are converted to a long, changed and written back with leading
 * zeros.
 */
#include "records/memlet_record.h"

#include <cstring>

namespace gm {
namespace {

long value_of(const Field<6>& number) {
  long v = 0;
  // Any character that is not a digit counts as 0 but keeps its place, so "  12 3" reads as 1203.
  for (char ch : number.c) v = v * 10 + ((ch >= '0' && ch <= '9') ? ch - '0' : 0);
  return v;
}

void set_value(Field<6>& number, long v) {
  for (int i = 5; i >= 0; --i) {
    number[static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
}

}  // namespace

void add_one(Field<6>& number) { set_value(number, (value_of(number) + 1) % 1000000); }

void subtract_one(Field<6>& number) {
  const long v = value_of(number) - 1;
  set_value(number, v < 0 ? -v : v);
}

int description_length_value(const char* digits) {
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    const char ch = digits[i];
    // One bad character decides the whole result, whatever digits came before it.
    if (ch < '0' || ch > '9') return 400;
    n = n * 10 + (ch - '0');
  }
  return n > 400 ? 400 : n;
}

int description_length_value(const Field<3>& description_length) {
  return description_length_value(description_length.data());
}

void put_description_length(Field<3>& description_length, int length) {
  description_length[0] = static_cast<char>('0' + length / 100 % 10);
  description_length[1] = static_cast<char>('0' + length / 10 % 10);
  description_length[2] = static_cast<char>('0' + length % 10);
}

int measure_description(const Field<400>& description_buffer) {
  // Scans back from the end, so inner blanks count and an all-blank description gives 0.
  int length = 400;
  while (length > 0 && description_buffer[static_cast<std::size_t>(length - 1)] == ' ') --length;
  return length;
}

void set_control_record_fields(MemletRecord& m, const Field<6>& last_memlet_number, Century century) {
  m.memlet_number.assign(control_record_key);
  // Fills bytes 6 to 11, ending just before the century mark at 12 and 13.
  std::memcpy(m.bytes() + 6, last_memlet_number.data(), 6);
  put_century_mark(m.bytes(), century);
  m.description_length.assign("001");
}

}  // namespace gm
