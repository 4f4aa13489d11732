#include <algorithm>
#include <cerrno>
#include <cstring>

#include "keyed_file/file_path.h"
#include "keyed_file/keyed_file_impl.h"
#include "keyed_file/log_format.h"
#include "keyed_file/log_loader.h"

namespace gm {
namespace {

// How often an open starts again when the name moved to another file
// between its open and its lock (the holder compacting, each time).
constexpr int kMaxReopens = 8;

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
    : noted(files_),
      files(noted),
      durability(durability_),
      path(path_),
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
    temp = temp_path + unique_suffix();
    e = files.open(temp, OpenMode::create_new, temp_handle);
  }
  if (e != 0) temp_handle = -1;
  return e;
}

FileStatus KeyedFile::Impl::take_name() {
  // Without following links the name itself is taken, which must not be a
  // link: the open refuses one.
  if (follow_links) {
    std::string real;
    if (int e = files.resolve(path, real); e != 0) return status_for_open_error(e);
    // Compaction and creation then write beside the real file and rename
    // onto it, and a symbolic link to it stays a link.
    path = std::move(real);
  }
  temp_path = path + ".kftmp";
  dir = directory_of(path);
  return status::success;
}

FileStatus KeyedFile::Impl::open_locked(OpenMode mode, LockKind kind, FileInfo& info) {
  for (int reopens = 0;; ++reopens) {
    int e = files.open(path, mode, handle);
    if (e != 0) {
      handle = -1;
      return status_for_open_error(e);
    }
    if (files.info(handle, info) != 0) return status::io_error;
    if (!info.regular) {
      noted.note(FileOperation::type, 0);
      return status::file_refused;
    }
    if ((e = files.lock(handle, kind)) != 0)
      return e == EWOULDBLOCK ? status::file_locked : status::io_error;
    // Between the open and the lock the holder may have compacted, renaming
    // a new file onto the name: the lock is then on a file that nobody will
    // open again, and the one with the name is still held.
    FileInfo named;
    if (files.info(handle, info) != 0) return status::io_error;
    e = files.path_info(path, named);
    if (e == 0 && named.same_file(info)) return status::success;
    if (e != 0 && e != ENOENT) return status::io_error;
    drop_handle();
    if (reopens == kMaxReopens) {
      noted.note(FileOperation::lock, EWOULDBLOCK);
      return status::file_locked;
    }
  }
}

FileStatus KeyedFile::Impl::open_existing() {
  if (FileStatus s = take_name(); !s.ok()) return s;
  FileInfo info;
  // The size as it is under the lock: the log is read no further.
  const OpenMode update = follow_links ? OpenMode::read_write : OpenMode::read_write_own;
  if (FileStatus s = open_locked(writable ? update : OpenMode::read_only,
                                 writable ? LockKind::exclusive : LockKind::shared, info);
      !s.ok())
    return s;
  LoadResult r = load_log(files, handle, info.size, key_length, arena, index);
  if (!r.status.ok()) {
    if (r.status == status::file_damaged) noted.note(FileOperation::check, 0, r.damage_at);
    return r.status;
  }
  log_end = disk_end = r.log_end;
  file_size = info.size;
  live_bytes = r.live_bytes;
  torn_tail = r.torn_tail;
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

bool KeyedFile::Impl::has_other_names() {
  FileInfo info;
  // When that cannot be told, the file is left as it is.
  return files.info(handle, info) != 0 || info.links != 1;
}

void KeyedFile::Impl::remove_stale_temporary() {
  // Its calls may fail without the open failing: they are not noted.
  FileLayer& files = noted.inner();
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
  if (FileStatus s = take_name(); !s.ok()) return s;
  FileInfo info;
  FileStatus opened = open_locked(follow_links ? OpenMode::read_write : OpenMode::read_write_own,
                                  LockKind::exclusive, info);
  int e = 0;
  if (opened.ok()) {
    // Only a file of ours, and one that nobody holds, is emptied.
    char head[log_format::kFileHeaderSize];
    std::size_t got = 0;
    if (files.pread(handle, head, sizeof head, 0, got) != 0) return status::io_error;
    if (got != sizeof head || !log_format::has_magic(head)) {
      noted.note(FileOperation::check, 0);
      return status::file_damaged;
    }
    // The file is a valid empty file after each step.
    if ((e = files.truncate(handle, sizeof header)) != 0 ||
        (e = files.pwrite(handle, header, sizeof header, 0)) != 0 ||
        (synced && (e = files.sync(handle)) != 0))
      return is_no_room(e) ? status::no_room : status::io_error;
    remove_stale_temporary();
  } else if (opened == status::file_missing) {
    // A new file appears whole under its name or not at all.
    noted.clear();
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
    return opened;
  }
  log_end = file_size = disk_end = sizeof header;
  live_bytes = 0;
  return status::success;
}

}  // namespace gm
