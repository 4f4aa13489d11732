#pragma once
// Reads a keyed file's log at open: checks the file header, replays every
// entry into the arena and the index, and tells where the log ends.
#include <cstddef>
#include <cstdint>

#include "keyed_file/file_layer.h"
#include "keyed_file/file_status.h"
#include "keyed_file/record_arena.h"
#include "keyed_file/record_index.h"

namespace gm {

struct LoadResult {
  FileStatus status;
  std::uint64_t log_end = 0;     // just behind the last whole entry
  bool torn_tail = false;        // bytes other than zeros follow log_end
  std::uint64_t live_bytes = 0;  // log bytes of the entries of live records
};

// An entry that is cut short or fails its check, followed by nothing but
// zeros behind its own extent, is the last write dying (or the zeros of
// preallocated space): the log ends there. Anything else that does not check
// out is damage, "93".
LoadResult load_log(FileLayer& files, int handle, std::uint64_t file_size,
                    std::size_t key_length, RecordArena& arena, RecordIndex& index);

}  // namespace gm
