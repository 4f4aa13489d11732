// Opening for input without a lock, for a reader beside the file's holder.
// The log is append-only and a compaction renames a whole new file onto the
// name, so a reader that checks every entry and leaves a torn tail out sees
// the file as it stood at some moment of its read: a write under way at the
// end looks like one that died. Such a reader must not wait for the holder
// and must never change the file, so it takes no lock and writes nothing.
#include "keyed_file/keyed_file_impl.h"
#include "keyed_file/log_loader.h"

namespace gm {

FileStatus KeyedFile::open_unlocked_input(std::string_view path, std::size_t key_length) {
  return open_with(path, key_length, false, Opening::unlocked);
}

FileStatus KeyedFile::Impl::open_unlocked() {
  if (FileStatus s = take_name(); !s.ok()) return s;
  if (const int e = files.open(path, OpenMode::read_only, handle); e != 0) {
    handle = -1;
    return status_for_open_error(e);
  }
  FileInfo info;
  if (files.info(handle, info) != 0) return status::io_error;
  if (!info.regular) {
    noted.note(FileOperation::type, 0);
    return status::file_refused;
  }
  // The size as it is now: what the holder appends later is read next time.
  const LoadResult r = load_log(files, handle, info.size, key_length, arena, index);
  if (!r.status.ok()) {
    if (r.status == status::file_damaged) noted.note(FileOperation::check, 0, r.damage_at);
    return r.status;
  }
  log_end = disk_end = r.log_end;
  file_size = info.size;
  live_bytes = r.live_bytes;
  return status::success;
}

}  // namespace gm
