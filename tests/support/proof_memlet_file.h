#pragma once
// Looks at a memlet file from outside the program: opens it for input,
// reads every record and says which ones break the record layout.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyed_file/file_layer.h"

namespace gm::test {

// What is wrong with one stored record, or "" when it is a well-formed
// memlet (or control record).
std::string record_fault(std::string_view record);

struct MemletFileCheck {
  std::string open_status;                      // "00" when it opened
  std::optional<std::string> control;           // the control record
  std::map<std::string, std::string> memlets;   // number -> stored bytes
  std::vector<std::string> faults;              // one line per bad record

  // last_memlet_number of the control record; -1 when there is none or it
  // is not six digits.
  long last_number() const;
  // The highest memlet number, 0 when there is none.
  long highest_memlet() const;
  // Every fault, plus a missing control record, as one text ("" if sound).
  std::string problems() const;
};

// Reads the file at path with the keyed file's open_input.
MemletFileCheck check_memlet_file(const std::string& path);
// The same through the given layer (for example one that takes no locks,
// to look at the file of a program that sits idle at a prompt).
MemletFileCheck check_memlet_file(FileLayer& files, const std::string& path);

// Every record of the file at path in key order, as the next start finds
// it through the real file system; {"refused"} when it does not open.
std::vector<std::string> records_on_disk(const std::string& path);

// The real file system without advisory locks: lock() always succeeds.
class LockFreeFileLayer : public PosixFileLayer {
 public:
  int lock(int, LockKind) override { return 0; }
};

}  // namespace gm::test
