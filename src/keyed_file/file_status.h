#pragma once
#include <string_view>

namespace gm {

// The two-character status of every keyed-file operation. "00" is success;
// callers look at the first character of a failure: '1' end of file,
// '2' invalid key, '9' any other failure.
struct FileStatus {
  char code[2] = {'0', '0'};

  constexpr bool ok() const { return code[0] == '0' && code[1] == '0'; }
  constexpr char first() const { return code[0]; }
  constexpr bool end_of_file() const { return code[0] == '1'; }
  constexpr bool invalid_key() const { return code[0] == '2'; }
  std::string_view text() const { return std::string_view(code, 2); }
  friend constexpr bool operator==(const FileStatus& a, const FileStatus& b) {
    return a.code[0] == b.code[0] && a.code[1] == b.code[1];
  }
};

namespace status {
inline constexpr FileStatus success{{'0', '0'}};
inline constexpr FileStatus end_of_file{{'1', '0'}};
inline constexpr FileStatus duplicate_key{{'2', '2'}};
inline constexpr FileStatus not_found{{'2', '3'}};
inline constexpr FileStatus no_room{{'2', '4'}};
// "9x": failures of the file system, told apart only for diagnosis.
inline constexpr FileStatus file_missing{{'9', '1'}};    // open: no such file
inline constexpr FileStatus file_locked{{'9', '2'}};     // held by another copy
inline constexpr FileStatus file_damaged{{'9', '3'}};    // not this format, or damaged
inline constexpr FileStatus file_refused{{'9', '4'}};    // permission, not a file
inline constexpr FileStatus io_error{{'9', '5'}};        // read/write/sync failed
inline constexpr FileStatus not_open{{'9', '6'}};        // no file open, or wrong mode
inline constexpr FileStatus bad_record{{'9', '7'}};      // length or key out of range
// The disk's state is unknown (a sync failed and could not be undone): the
// change may be stored, and nothing more is written.
inline constexpr FileStatus file_failed{{'9', '8'}};
// The name leads to another file now: nothing more is written.
inline constexpr FileStatus file_replaced{{'9', '9'}};
}  // namespace status

}  // namespace gm
