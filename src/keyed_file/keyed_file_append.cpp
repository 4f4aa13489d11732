#include <algorithm>
#include <cerrno>
#include <cstring>

#include "keyed_file/keyed_file_impl.h"
#include "keyed_file/log_format.h"

namespace gm {
namespace {

constexpr std::uint64_t kMinGrowth = 64 * 1024;
using log_format::kMaxGrowth;
// Reserving disk space is one cheap call, so a scratch file reserves more.
constexpr std::uint64_t kMinReserve = 1024 * 1024;

int write_zeros(FileLayer& files, int handle, std::uint64_t from, std::uint64_t to) {
  static constexpr char zeros[16 * 1024] = {};
  while (from < to) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(to - from, sizeof zeros));
    if (int e = files.pwrite(handle, zeros, n, from); e != 0) return e;
    from += n;
  }
  return 0;
}

}  // namespace

std::size_t KeyedFile::Impl::entry_size(const char* entry) const {
  return log_format::kEntryHeaderSize + log_format::entry_length(entry);
}

std::string_view KeyedFile::Impl::key_of(const char* entry) const {
  return {log_format::entry_payload(entry), key_length};
}

FileStatus KeyedFile::Impl::append(const char* entry, std::size_t n) {
  // A log past its largest size would be refused at the next open.
  if (log_end + n > log_format::kFileHeaderSize + log_format::kMaxLogBytes) return status::no_room;
  const std::uint64_t old_size = file_size;
  const std::uint64_t end = log_end + n;
  const bool synced = durability == Durability::synced;
  if (!synced) return append_buffered(entry, n);
  // A synced file grows in zero-filled steps, so that most syncs flush only
  // the entry's data and not the file's size and block map as well.
  if (synced && end > file_size) {
    std::uint64_t growth = std::clamp(file_size / 8, kMinGrowth, kMaxGrowth);
    std::uint64_t new_size = (end + growth + 4095) / 4096 * 4096;
    if (write_zeros(files, handle, file_size, new_size) == 0) {
      file_size = new_size;
    } else if (files.truncate(handle, old_size) != 0) {
      broken = true;
      return status::io_error;
    }
    // Without room for a whole step, the entry alone may still fit.
  }
  if (int e = files.pwrite(handle, entry, n, log_end); e != 0)
    return put_back(old_size, end, is_no_room(e) ? status::no_room : status::io_error, false);
  // A failed sync leaves unknown which of the entry's pages reached the
  // disk: they are taken back out, so that the change is truly not made.
  if (files.sync(handle) != 0) return put_back(old_size, end, status::io_error, true);
  if (!building)
    if (FileStatus s = check_name(); !s.ok()) {
      // Not acknowledged, so not kept: the file the name has left is most
      // often the user's own, moved aside (a backup) before a copy came back.
      if (s == status::file_replaced) (void)put_back(old_size, end, s, true);
      return s;
    }
  log_end = end;
  file_size = std::max(file_size, end);
  return status::success;
}

FileStatus KeyedFile::Impl::put_back(std::uint64_t old_size, std::uint64_t end, FileStatus failure,
                                     bool written) {
  bool restored = files.truncate(handle, old_size) == 0;
  if (restored && log_end < old_size)
    restored = write_zeros(files, handle, log_end, std::min(end, old_size)) == 0;
  if (restored) restored = files.sync(handle) == 0;
  file_size = old_size;
  if (restored) return failure;
  broken = true;
  // A write that failed part-way left an entry that cannot check out; a
  // whole one may be read back at the next open.
  return written ? status::file_failed : failure;
}

FileStatus KeyedFile::Impl::check_name() {
  // Someone may have given the name to another file (moved ours away and
  // copied it back, restored a backup): a change acknowledged now would be
  // in a file that nobody opens under the name.
  FileInfo named;
  const int e = files.path_info(path, named);
  if (e == 0 && named.same_file(held)) return status::success;
  if (e == 0 || e == ENOENT || e == ENOTDIR) {
    replaced = true;
    return status::file_replaced;
  }
  broken = true;
  return status::file_failed;
}

FileStatus KeyedFile::Impl::refusal() const {
  if (broken) return status::file_failed;
  if (replaced) return status::file_replaced;
  return status::success;
}

FileStatus KeyedFile::Impl::append_buffered(const char* entry, std::size_t n) {
  const std::uint64_t end = log_end + n;
  if (end > file_size) {
    const std::uint64_t old_size = file_size;
    std::uint64_t growth = std::clamp(file_size / 8, kMinReserve, kMaxGrowth);
    std::uint64_t new_size = (end + growth + 4095) / 4096 * 4096;
    int e = files.reserve(handle, old_size, new_size - old_size);
    if (e != 0) {
      // Without room for a whole step, the entry alone may still fit. A
      // failed reservation may have grown the file: put its length back.
      if (files.truncate(handle, old_size) != 0) {
        broken = true;
        return status::io_error;
      }
      new_size = end;
      e = files.reserve(handle, old_size, new_size - old_size);
      if (e != 0) {
        if (files.truncate(handle, old_size) != 0) broken = true;
        return is_no_room(e) ? status::no_room : status::io_error;
      }
    }
    file_size = new_size;
  }
  if (pending_len + n > kPendingCapacity)
    if (FileStatus s = flush_pending(); !s.ok()) return s;
  if (n > kPendingCapacity) {
    // A group larger than the buffer goes to the file at once.
    if (files.pwrite(handle, entry, n, disk_end) != 0) {
      broken = true;
      return status::io_error;
    }
    log_end = disk_end = end;
    return status::success;
  }
  if (!pending) pending = std::make_unique_for_overwrite<char[]>(kPendingCapacity);
  std::memcpy(pending.get() + pending_len, entry, n);
  pending_len += n;
  log_end = end;
  return status::success;
}

FileStatus KeyedFile::Impl::flush_pending() {
  if (pending_len == 0) return status::success;
  if (files.pwrite(handle, pending.get(), pending_len, disk_end) != 0) {
    // What reached the disk is a prefix of the log, perhaps ending in part
    // of an entry, and zeros after it: the file still opens.
    broken = true;
    return status::io_error;
  }
  disk_end += pending_len;
  pending_len = 0;
  return status::success;
}

FileStatus KeyedFile::Impl::maybe_compact() {
  const std::uint64_t dead = log_end - log_format::kFileHeaderSize - live_bytes;
  // A file being built has no name of its own yet.
  if (log_end < compaction_floor || dead <= live_bytes || building) return status::success;
  const FileStatus s = has_other_names() ? status::io_error : compact();
  if (s == status::file_replaced) return s;
  if (!s.ok()) compaction_floor = log_end * 2;  // try again once it has doubled
  return status::success;
}

}  // namespace gm
