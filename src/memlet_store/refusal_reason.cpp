#include "memlet_store/refusal_reason.h"

#include <cerrno>

namespace gm {

std::string memlet_file_refusal(const FileError& e) {
  if (e.operation == FileOperation::check) {
    std::string s = "not a memlet file or damaged";
    if (e.offset > 0) s += " (at byte " + std::to_string(e.offset) + ")";
    return s;
  }
  // The memlet file is locked only by the program (and the tool's commands
  // that change it) for as long as they have it open.
  if (e.operation == FileOperation::lock && (e.error == EWOULDBLOCK || e.error == EAGAIN)) {
    std::string s = "locked by another copy of the program";
    if (e.lock_holder > 0) s += " (process " + std::to_string(e.lock_holder) + ")";
    return s;
  }
  return describe(e);
}

}  // namespace gm
