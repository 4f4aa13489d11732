/*
 * Checks the log of a keyed file under a shared lock and, when it is damaged, finds where by
 * loading ever closer prefixes of it. The handle and its lock are kept until the search is over,
 * and each way out after the open closes the handle.
 */
#include "tool/verify_log.h"

#include <cerrno>

#include "keyed_file/log_format.h"
#include "keyed_file/log_loader.h"
#include "records/memlet_record.h"

namespace gm::tool {
namespace {

// The arena and index are thrown away on return; only the status and the figures of the load are
// wanted.
LoadResult load_prefix(FileLayer& files, int handle, std::uint64_t size) {
  RecordArena arena;
  RecordIndex index(memlet_key_length);
  return load_log(files, handle, size, memlet_key_length, arena, index);
}

}  // namespace

LogReport check_log(FileLayer& files, const std::string& path) {
  LogReport r;
  int handle = -1;
  int e = files.open(path, OpenMode::read_only, handle);
  if (e != 0) {
    r.status = e == ENOENT ? status::file_missing : status::file_refused;
    return r;
  }
  FileInfo info;
  if (files.info(handle, info) != 0 || !info.regular) {
    files.close(handle);
    r.status = status::file_refused;
    return r;
  }
  if ((e = files.lock(handle, LockKind::shared)) != 0) {
    files.close(handle);
    r.status = e == EWOULDBLOCK ? status::file_locked : status::io_error;
    return r;
  }
  r.file_size = info.size;
  const LoadResult whole = load_prefix(files, handle, info.size);
  r.status = whole.status;
  if (whole.status.ok()) {
    r.log_end = whole.log_end;
    r.live_bytes = whole.live_bytes;
    r.torn_tail = whole.torn_tail;
    // What is neither header nor live in the good part of the log; a torn tail lies behind log_end
    // and is not counted.
    r.dead_bytes = whole.log_end - log_format::kFileHeaderSize - whole.live_bytes;
  } else if (whole.status == status::file_damaged) {
    // The reader accepts every prefix that ends inside or just after the
    // last good entry, and refuses every longer one: the largest accepted
    // prefix ends its log where the first bad entry starts.
    const LoadResult header_only = load_prefix(files, handle, log_format::kFileHeaderSize);
    // The search needs an accepted prefix to start from; if the header alone is refused there is
    // none.
    if (!header_only.status.ok()) {
      r.bad_header = true;
    } else {
      std::uint64_t good = log_format::kFileHeaderSize, bad = info.size;
      // good is always accepted and bad always refused. From 100 and 109, mid is 104 and replaces
      // one of them, until they are neighbours. Each step loads a prefix anew, about 20 loads for
      // a gap of a million bytes.
      while (bad - good > 1) {
        const std::uint64_t mid = good + (bad - good) / 2;
        (load_prefix(files, handle, mid).status.ok() ? good : bad) = mid;
      }
      // log_end is taken, not good, since an accepted prefix may end inside an entry.
      r.damage_at = load_prefix(files, handle, good).log_end;
    }
  }
  files.close(handle);
  return r;
}

}  // namespace gm::tool
