#pragma once
#include <cstdint>
#include <string>

namespace gm {

// What lay behind the last failed operation of an open or a change: the
// call that failed and its errno.
struct FileError {
  // "open", "lock", "stat", "read", "write", "sync", "truncate", "reserve",
  // "rename", "remove", "close"; "check" when the file's contents are not
  // ours or damaged, "type" when the name is not a regular file, "links"
  // when a file to be emptied has other names too, "use" when
  // the call was not allowed (no file open, wrong mode, record out of range),
  // "moving" when the name led to another file after every open and lock,
  // "replaced" when the name leads to another file than the one opened.
  std::string operation;
  int error = 0;            // errno; 0 when the failure is the file's contents
  long lock_holder = 0;     // pid of the process holding the lock, when found, else 0
  std::uint64_t offset = 0; // for damage: where in the file
};

// One line in plain words: "locked by another copy of the program (process
// 1234)", "permission denied", "not a memlet file or damaged (at byte
// 4096)", "no space left on device", ...
std::string describe(const FileError& e);

}  // namespace gm
