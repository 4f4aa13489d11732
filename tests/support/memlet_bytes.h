#pragma once
// Memlets and control records as the memlet file stores them, written out
// from their fields, for tests at every floor.
#include <string>
#include <string_view>

#include "records/century.h"

namespace gm::test {

struct MemletValues {
  std::string number;       // "000003"
  std::string time;         // "09:05" or "" for none
  std::string day;          // "MON2", or "" for none
  std::string date;         // "MMDDYY" with ^^ allowed, e.g. "^^15^^"
  std::string description;  // up to 400 characters, trailing spaces dropped
};

// The stored bytes of a memlet (29 + length characters).
std::string memlet_bytes(const MemletValues& m);
// The control record as update_control_record writes it.
std::string control_record_bytes(std::string_view last_number, Century century = Century::c19);
// The control record as a new memlet file holds it (zero-byte filler).
std::string initial_control_record(Century century = Century::c19);

}  // namespace gm::test
