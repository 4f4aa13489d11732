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
  std::uint16_t level = 0;       // the header's format level
  // With "93": where the first damage starts. The start of the first entry
  // (or group) that contradicts the ones before it, else log_end when what
  // follows the log cannot be the last write dying; 0 when the file as a
  // whole is refused (its header, or a size no keyed file has).
  std::uint64_t damage_at = 0;
};

// The log ends at the first entry (or group) that does not check out. What
// follows it must be what the last write dying can leave (see
// docs/keyed_file_format.md): then the log ends there; else, or when the file
// is larger than any keyed file, or an entry contradicts the ones before it,
// "93", and damage_at tells where. A read that fails, or memory that cannot be had, is "95". The log is
// read in bounded blocks, which the arena keeps.
LoadResult load_log(FileLayer& files, int handle, std::uint64_t file_size,
                    std::size_t key_length, RecordArena& arena, RecordIndex& index);

}  // namespace gm
