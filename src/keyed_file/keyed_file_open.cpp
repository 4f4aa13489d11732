#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

#include "keyed_file/keyed_file_impl.h"
#include "keyed_file/log_format.h"
#include "keyed_file/log_loader.h"

namespace gm {
namespace {

std::string directory_of(std::string_view path) {
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

unsigned random_word() {
  try {
    std::random_device device;
    return static_cast<unsigned>(device());
  } catch (...) {
    // No source of randomness: the clock still makes a clash unlikely, and
    // a clash only costs another try.
    return static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
}

}  // namespace

FileStatus status_for_open_error(int error) {
  switch (error) {
    case ENOENT: return status::file_missing;
    case EWOULDBLOCK: return status::file_locked;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTDIR:
    case ELOOP:
    case EROFS:
    case ENXIO:
    case ETXTBSY:
    case ENAMETOOLONG: return status::file_refused;
    default: return status::io_error;
  }
}

bool is_no_room(int error) { return error == ENOSPC || error == EFBIG || error == EDQUOT; }

KeyedFile::Impl::Impl(FileLayer& files_, Durability durability_, std::string_view path_,
                      std::size_t key_length_, bool writable_)
    : files(files_),
      durability(durability_),
      path(path_),
      temp_path(std::string(path_) + ".kftmp"),
      dir(directory_of(path_)),
      key_length(key_length_),
      writable(writable_),
      index(key_length_) {}

KeyedFile::Impl::~Impl() { drop_handle(); }

void KeyedFile::Impl::drop_handle() {
  if (handle >= 0) files.close(handle);
  handle = -1;
}

int KeyedFile::Impl::create_temporary(std::string& temp, int& temp_handle) {
  // A name of our own each time: whatever already lies beside the file, a
  // link or someone's file, is never opened, emptied or renamed over.
  int e = EEXIST;
  for (int tries = 0; tries < 16 && e == EEXIST; ++tries) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", random_word());
    temp = temp_path + suffix;
    e = files.open(temp, OpenMode::create_new, temp_handle);
  }
  if (e != 0) temp_handle = -1;
  return e;
}

FileStatus KeyedFile::Impl::open_existing() {
  const OpenMode update = follow_links ? OpenMode::read_write : OpenMode::read_write_own;
  int e = files.open(path, writable ? update : OpenMode::read_only, handle);
  if (e != 0) {
    handle = -1;
    return status_for_open_error(e);
  }
  FileInfo info;
  if ((e = files.info(handle, info)) != 0) return status::io_error;
  if (!info.regular) return status::file_refused;
  if ((e = files.lock(handle, writable ? LockKind::exclusive : LockKind::shared)) != 0)
    return e == EWOULDBLOCK ? status::file_locked : status::io_error;
  // The size as it is under the lock: the log is mapped no further.
  if (files.info(handle, info) != 0) return status::io_error;
  LoadResult r = load_log(files, handle, info.size, key_length, arena, index);
  if (!r.status.ok()) return r.status;
  log_end = disk_end = r.log_end;
  file_size = info.size;
  live_bytes = r.live_bytes;
  if (writable) {
    remove_stale_temporary();
    if (r.torn_tail) {
      // The last write died half-way: cut it off so new entries start clean.
      if (files.truncate(handle, log_end) != 0) return status::io_error;
      if (durability == Durability::synced && files.sync(handle) != 0) return status::io_error;
      file_size = log_end;
    }
  }
  return status::success;
}

void KeyedFile::Impl::remove_stale_temporary() {
  int h;
  if (files.open(temp_path, OpenMode::read_write_own, h) != 0) return;
  // A temporary that someone holds is in use; one that is not ours stays.
  // Ours: empty, or starting with our magic (or as much of it as it holds).
  FileInfo info;
  char head[8];
  std::size_t got = 0;
  if (files.lock(h, LockKind::exclusive) == 0 && files.info(h, info) == 0 && info.regular &&
      files.pread(h, head, 8, 0, got) == 0 && got == std::min<std::uint64_t>(info.size, 8) &&
      std::memcmp(head, log_format::kMagic, got) == 0)
    files.unlink(temp_path);
  files.close(h);
}

FileStatus KeyedFile::Impl::create_empty() {
  char header[log_format::kFileHeaderSize];
  log_format::encode_file_header(header, key_length);
  const bool synced = durability == Durability::synced;
  int e = files.open(path, follow_links ? OpenMode::read_write : OpenMode::read_write_own, handle);
  if (e == 0) {
    // Only a file of ours, and one that nobody holds, is emptied.
    FileInfo info;
    char head[log_format::kFileHeaderSize];
    std::size_t got = 0;
    if (files.info(handle, info) != 0) return status::io_error;
    if (!info.regular) return status::file_refused;
    if ((e = files.lock(handle, LockKind::exclusive)) != 0)
      return e == EWOULDBLOCK ? status::file_locked : status::io_error;
    if (files.pread(handle, head, sizeof head, 0, got) != 0) return status::io_error;
    if (got != sizeof head || !log_format::has_magic(head)) return status::file_damaged;
    // The file is a valid empty file after each step.
    if ((e = files.truncate(handle, sizeof header)) != 0 ||
        (e = files.pwrite(handle, header, sizeof header, 0)) != 0 ||
        (synced && (e = files.sync(handle)) != 0))
      return is_no_room(e) ? status::no_room : status::io_error;
    remove_stale_temporary();
  } else if (e == ENOENT) {
    // A new file appears whole under its name or not at all.
    handle = -1;
    std::string temp;
    if ((e = create_temporary(temp, handle)) != 0) return status_for_open_error(e);
    if ((e = files.lock(handle, LockKind::exclusive)) != 0) {
      files.unlink(temp);
      return e == EWOULDBLOCK ? status::file_locked : status::io_error;
    }
    if ((e = files.truncate(handle, 0)) != 0 ||
        (e = files.pwrite(handle, header, sizeof header, 0)) != 0 ||
        (synced && (e = files.sync(handle)) != 0)) {
      files.unlink(temp);
      return is_no_room(e) ? status::no_room : status::io_error;
    }
    if ((e = files.rename_new(temp, path)) != 0) {
      files.unlink(temp);
      return e == EEXIST ? status::file_locked : status_for_open_error(e);
    }
    if (synced && files.sync_dir(dir) != 0) return status::io_error;
  } else {
    handle = -1;
    return status_for_open_error(e);
  }
  log_end = file_size = disk_end = sizeof header;
  live_bytes = 0;
  return status::success;
}

}  // namespace gm
