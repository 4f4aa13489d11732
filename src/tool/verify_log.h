#pragma once
// The keyed file's log as its own reader sees it, for verify: where it
// ends, what follows it, how much of it the live records use, and where
// the first entry that does not check out starts.
#include <cstdint>
#include <string>

#include "keyed_file/file_layer.h"
#include "keyed_file/file_status.h"

namespace gm::tool {

struct LogReport {
  FileStatus status;               // the open's, or the log reader's
  std::uint64_t file_size = 0;
  std::uint64_t log_end = 0;       // behind the last whole entry
  std::uint64_t live_bytes = 0;    // entries of the live records
  std::uint64_t dead_bytes = 0;    // entries replaced or deleted since
  bool torn_tail = false;          // a last write that did not finish
  bool bad_header = false;         // not a keyed file of six-byte keys
  std::uint64_t damage_at = 0;     // with "93" and a good header: the first bad entry
};

// Opens the file read-only under a shared lock (so never while the
// program holds it) and reads the whole log.
LogReport check_log(FileLayer& files, const std::string& path);

}  // namespace gm::tool
