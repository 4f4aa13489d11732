#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace gm {

// What was being done when a file operation failed: one of the file layer's
// calls, or a judgement that is no call's.
enum class FileOperation : std::uint8_t {
  none,  // no failure
  open, lock, stat, read, write, sync, truncate, reserve, rename, remove, list, close,
  check,  // the file's contents are not ours, or damaged
  type,   // the name is not a regular file
  use,    // the call was not allowed (no file open, wrong mode, record out of range)
  links,     // a file to be emptied has other names too (hard links)
  moving,    // the name led to another file after every open and lock
  replaced,  // the name leads to another file than the one opened
};

// The operation in one word: "open", "lock", ..., "check"; "" for none.
std::string_view operation_name(FileOperation operation);

// What lay behind the last failed operation of an open or a change: the
// call that failed and its errno.
struct FileError {
  FileOperation operation = FileOperation::none;
  int error = 0;            // errno; 0 when the failure is the file's contents
  long lock_holder = 0;     // pid of the process holding the lock, when found, else 0
  std::uint64_t offset = 0; // for damage: where in the file
};

// One line in plain words: "locked by another copy of the program (process
// 1234)", "permission denied", "not a memlet file or damaged (at byte
// 4096)", "no space left on device", ...
std::string describe(const FileError& e);

}  // namespace gm
