#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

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

FileStatus publish_status(int error) {
  if (error == EEXIST) return status::file_locked;  // another opener made it meanwhile
  return is_no_room(error) ? status::no_room : status_for_open_error(error);
}

KeyedFile::Impl::Impl(FileLayer& files_, Durability durability_, std::string_view path_,
                      std::size_t key_length_, bool writable_)
    : noted(files_),
      files(noted),
      durability(durability_),
      path(path_),
      key_length(key_length_),
      writable(writable_),
      index(key_length_) {}

KeyedFile::Impl::~Impl() {
  if (building) {
    // The temporary's handle is its own; it goes with it.
    handle = -1;
    building.reset();
  }
  drop_handle();
}

void KeyedFile::Impl::drop_handle() {
  if (handle >= 0) files.close(handle);
  handle = -1;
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
    // Whatever failed in this round is no cause: the next one starts over.
    noted.clear();
    if (reopens == kMaxReopens) {
      // Perhaps nobody holds the file: the name never stayed on one file.
      noted.note(FileOperation::moving, 0);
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
  // A level above what this user reads is a format it does not know.
  if (r.level > readable_level) {
    noted.note(FileOperation::check, 0);
    return status::file_damaged;
  }
  level = r.level;
  log_end = disk_end = r.log_end;
  file_size = info.size;
  live_bytes = r.live_bytes;
  held = info;
  torn_tail = r.torn_tail;
  if (writable) {
    remove_leftovers();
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

void KeyedFile::Impl::remove_leftovers() {
  remove_stale_temporary();
  // Its calls may fail without the open failing: they are not noted.
  const std::string_view base = std::string_view(path).substr(path.rfind('/') + 1);
  remove_left_temporaries(noted.inner(), dir, base, temporary_infix);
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
    // Only a file of ours with this key length, one that nobody holds, is
    // emptied: a keyed file of another kind under the name stays as it is
    // (a memlet file named like the work file). Not following links, the
    // name must also be its file's only one: a hard link to someone's file
    // is not emptied either.
    char head[log_format::kFileHeaderSize];
    std::size_t got = 0;
    if (files.pread(handle, head, sizeof head, 0, got) != 0) return status::io_error;
    if (got != sizeof head || !log_format::has_magic(head) || log_format::get16(head + 10) != key_length) {
      noted.note(FileOperation::check, 0);
      return status::file_damaged;
    }
    if (!follow_links && info.links != 1) {
      noted.note(FileOperation::links, 0);
      return status::file_refused;
    }
    // The file is a valid empty file after each step.
    if ((e = files.truncate(handle, sizeof header)) != 0 ||
        (e = files.pwrite(handle, header, sizeof header, 0)) != 0 ||
        (synced && (e = files.sync(handle)) != 0))
      return is_no_room(e) ? status::no_room : status::io_error;
    held = info;
  } else if (opened == status::file_missing) {
    // A new file appears whole under its name or not at all.
    noted.clear();
    handle = -1;
    AsideFile aside(files);
    if (FileStatus s = begin_aside(aside); !s.ok()) return s;
    e = aside.publish_new(synced);
    if (!aside.published()) return publish_status(e);
    handle = aside.release();
    if (e != 0 || files.info(handle, held) != 0) return status::io_error;
  } else {
    return opened;
  }
  log_end = file_size = disk_end = sizeof header;
  live_bytes = 0;
  remove_leftovers();
  return status::success;
}

FileStatus KeyedFile::Impl::begin_aside(AsideFile& aside) {
  char header[log_format::kFileHeaderSize];
  log_format::encode_file_header(header, key_length);
  if (int e = aside.create(path); e != 0) return status_for_open_error(e);
  if (int e = files.pwrite(aside.handle(), header, sizeof header, 0); e != 0)
    return is_no_room(e) ? status::no_room : status::io_error;
  return status::success;
}

FileStatus KeyedFile::Impl::create_build() {
  if (FileStatus s = take_name(); !s.ok()) return s;
  building = std::make_unique<AsideFile>(files);
  if (FileStatus s = begin_aside(*building); !s.ok()) return s;
  handle = building->handle();
  if (files.info(handle, held) != 0) return status::io_error;
  log_end = file_size = disk_end = log_format::kFileHeaderSize;
  live_bytes = 0;
  return status::success;
}

FileStatus KeyedFile::Impl::publish(const FileInfo* over) {
  // Every entry on the disk, and nothing behind the log.
  if (durability == Durability::scratch)
    if (FileStatus s = flush_pending(); !s.ok()) return s;
  if (file_size > log_end) {
    if (files.truncate(handle, log_end) != 0) return status::io_error;
    file_size = log_end;
  }
  int e = 0;
  if (over) {
    switch (building->publish_over(*over, true)) {
      case AsideFile::Outcome::published: break;
      case AsideFile::Outcome::dir_unsynced: e = EIO; break;
      case AsideFile::Outcome::not_held: return status::file_replaced;
      case AsideFile::Outcome::failed: return status::io_error;
    }
  } else {
    e = building->publish_new(true);
    if (!building->published()) return publish_status(e);
  }
  // Named now: the file is open under its name, whatever the directory's sync said.
  handle = building->release();
  building.reset();
  // Held under its name, it tidies up as an open does: a build of the name
  // that was killed before it was published left its temporary, and no file
  // under the name whose opener would have removed it.
  remove_leftovers();
  return e == 0 ? status::success : status::io_error;
}

}  // namespace gm
