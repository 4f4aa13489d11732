/*
 * Builds memlet and control records byte by byte, so that tests can compare or plant file contents
 * without going through the code that writes them.
 */
#include "support/memlet_bytes.h"

#include <cstdio>
#include <stdexcept>

namespace gm::test {

std::string memlet_bytes(const MemletValues& m) {
  std::string out = m.number;
  out.resize(6, ' ');
  out += m.time.empty() ? std::string(5, ' ') : m.time;
  std::string day = m.day;
  day.resize(4, ' ');
  out += day;
  out += m.date;
  out += "     ";
  std::string desc = m.description;
  while (!desc.empty() && desc.back() == ' ') desc.pop_back();
  char len[4];
  std::snprintf(len, sizeof len, "%03zu", desc.size());
  out += len;
  out += desc;
  // The fixed part is 6 + 5 + 4 + 6 + 5 + 3 = 29 characters. Number and day are forced to width
  // above, so this catches a time or date of the wrong length.
  if (out.size() != 29 + desc.size()) throw std::logic_error("bad MemletValues for " + m.number);
  return out;
}

std::string control_record_bytes(std::string_view last_number, Century century) {
  std::string r = "000000" + std::string(last_number) + std::string(14, ' ') + "001 ";
  put_century_mark(r.data(), century);
  return r;
}

std::string initial_control_record(Century century) {
  std::string r = std::string("000000000000") + std::string(14, '\0') + "001" + std::string(1, '\0');
  put_century_mark(r.data(), century);
  return r;
}

}  // namespace gm::test
