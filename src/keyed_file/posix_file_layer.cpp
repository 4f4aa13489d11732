/*
 * Carries out the file layer's calls with Linux system calls on plain descriptors. Apart from
 * lock_holder(), which gives a pid or 0, the methods return 0 or an errno value and hand results
 * out through reference parameters. Reads and writes go on until all bytes are moved, the file
 * ends or an error comes. info(), path_info() and rename_new() try a newer system call first and
 * fall back to older ones where it is not supported.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "keyed_file/file_layer.h"
#include "keyed_file/file_path.h"

namespace gm {

int PosixFileLayer::open(const std::string& path, OpenMode mode, int& handle) {
  // O_NONBLOCK so that a FIFO under the file's name cannot hang the open;
  // it has no effect on regular files.
  int flags = O_CLOEXEC | O_NONBLOCK;
  // With O_NOFOLLOW a symbolic link as the last part of the path fails with ELOOP. O_EXCL makes
  // create_new fail with EEXIST when the name is taken, so of two creators only one succeeds.
  switch (mode) {
    case OpenMode::read_only: flags |= O_RDONLY; break;
    case OpenMode::read_write: flags |= O_RDWR; break;
    case OpenMode::create_write: flags |= O_RDWR | O_CREAT; break;
    case OpenMode::read_write_own: flags |= O_RDWR | O_NOFOLLOW; break;
    case OpenMode::create_new: flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW; break;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  handle = fd;
  return 0;
}

// Not repeated on EINTR: Linux has let go of the descriptor by then, and a second close could hit
// one that another thread was just given.
int PosixFileLayer::close(int handle) { return ::close(handle) == 0 ? 0 : errno; }

// The lock belongs to the open file, not to the process: a second open of the same file conflicts
// even within one process. LOCK_NB turns waiting into EWOULDBLOCK.
int PosixFileLayer::lock(int handle, LockKind kind) {
  int op = (kind == LockKind::exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  int rc;
  do {
    rc = ::flock(handle, op);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

namespace {

void fill_info(const struct stat& st, FileInfo& info) {
  info.size = static_cast<std::uint64_t>(st.st_size);
  info.regular = S_ISREG(st.st_mode);
  info.device = static_cast<std::uint64_t>(st.st_dev);
  info.inode = static_cast<std::uint64_t>(st.st_ino);
  info.links = static_cast<std::uint64_t>(st.st_nlink);
}

// Only what FileInfo holds. A stat() that reads a file's times makes the
// system keep them to the nanosecond from then on, so that every later
// write updates the inode, and a synced append after each such look at the
// file (the check that the name still leads to it) takes a third longer.
int file_info(int dir, const char* path, int flags, FileInfo& info) {
  struct statx sx {};
  if (::statx(dir, path, flags, STATX_TYPE | STATX_INO | STATX_SIZE | STATX_NLINK, &sx) != 0)
    return errno;
  info.size = sx.stx_size;
  info.regular = S_ISREG(sx.stx_mode);
  // Put together as in st_dev, so that devices compare equal whichever of the two calls filled the
  // info.
  info.device = static_cast<std::uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor));
  info.inode = sx.stx_ino;
  info.links = sx.stx_nlink;
  return 0;
}

// Reads until the end rather than by size, since files in /proc report a size of 0. A failure
// gives what was read so far, possibly nothing.
std::string read_whole(const char* path) {
  std::string out;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buf[16384];
  for (;;) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    out.append(buf, static_cast<std::size_t>(r));
  }
  ::close(fd);
  return out;
}

}  // namespace

int PosixFileLayer::info(int handle, FileInfo& info) {
  // The empty path with AT_EMPTY_PATH asks about the handle itself. Only ENOSYS, a system without
  // statx(), leads on to fstat(); any other result is final.
  if (int e = file_info(handle, "", AT_EMPTY_PATH, info); e != ENOSYS) return e;
  struct stat st {};
  if (::fstat(handle, &st) != 0) return errno;
  fill_info(st, info);
  return 0;
}

int PosixFileLayer::path_info(const std::string& path, FileInfo& info) {
  // Flags of 0 follow symbolic links, as stat() does below, so the info is that of the file the
  // path leads to.
  if (int e = file_info(AT_FDCWD, path.c_str(), 0, info); e != ENOSYS) return e;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno;
  fill_info(st, info);
  return 0;
}

long PosixFileLayer::lock_holder(int handle) {
  // flock() locks are not reported by F_GETLK; /proc/locks lists them with
  // the pid of the process that took them, by device and inode.
  struct stat st {};
  if (::fstat(handle, &st) != 0) return 0;
  const std::string locks = read_whole("/proc/locks");
  std::size_t at = 0;
  while (at < locks.size()) {
    std::size_t end = locks.find('\n', at);
    if (end == std::string::npos) end = locks.size();
    const std::string line = locks.substr(at, end - at);
    at = end + 1;
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10953005 0 EOF"; a waiter's
    // line has "->" after the number.
    char kind[16], mode[16], access[16];
    long pid = 0;
    unsigned maj = 0, min = 0;
    unsigned long long ino = 0;
    // The line above yields seven values: %*d is not counted, and fe:00 is read as hex, major 254
    // and minor 0. On a waiter's line "->" lands in kind and the later words move up one, so %ld
    // meets WRITE and only three values come back.
    if (std::sscanf(line.c_str(), "%*d: %15s %15s %15s %ld %x:%x:%llu", kind, mode, access, &pid,
                    &maj, &min, &ino) != 7)
      continue;
    // The first match is returned, so of several shared holders just one is named.
    if (pid > 0 && ino == static_cast<unsigned long long>(st.st_ino) && maj == major(st.st_dev) &&
        min == minor(st.st_dev))
      return pid;
  }
  return 0;
}

// Also works for a file that does not exist yet, as long as its directory does. real is written
// only on success.
int PosixFileLayer::resolve(const std::string& path, std::string& real) {
  std::string p = path;
  // Each further turn follows one dangling link; the bound ends the walk with ELOOP if links keep
  // leading on.
  for (int hops = 0; hops < 40; ++hops) {
    if (char* r = ::realpath(p.c_str(), nullptr)) {
      real = r;
      std::free(r);
      return 0;
    }
    if (errno != ENOENT) return errno;
    // Something is missing: the file itself, or whatever its last link
    // points to, which is then where a new file goes.
    struct stat st {};
    if (::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      const ssize_t n = ::readlink(p.c_str(), target, sizeof target);
      if (n < 0) return errno;
      // readlink() cuts a long target without saying so, so a full buffer may hold only part of
      // it.
      if (static_cast<std::size_t>(n) >= sizeof target) return ENAMETOOLONG;
      std::string t(target, static_cast<std::size_t>(n));
      // A relative target counts from the link's directory, not from the working directory.
      p = t.starts_with('/') ? t : directory_of(p) + "/" + t;
      continue;
    }
    const std::string dir = directory_of(p);
    const std::size_t slash = p.rfind('/');
    const std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
    // These name no file that could be created: "/data/new/" with nothing there leaves an empty
    // base.
    if (base.empty() || base == "." || base == "..") return ENOENT;
    char* d = ::realpath(dir.c_str(), nullptr);
    if (!d) return errno;
    real = d;
    std::free(d);
    // The root already ends in a slash; adding another would give "//name".
    if (!real.ends_with('/')) real += '/';
    real += base;
    return 0;
  }
  return ELOOP;
}

int PosixFileLayer::pread(int handle, void* buffer, std::size_t n, std::uint64_t offset,
                          std::size_t& got) {
  got = 0;
  auto* p = static_cast<char*>(buffer);
  while (got < n) {
    ssize_t r = ::pread(handle, p + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // The end of the file is no error: the result is 0 with got below n, so callers must look at
    // got.
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return 0;
}

int PosixFileLayer::pwrite(int handle, const void* buffer, std::size_t n, std::uint64_t offset) {
  std::size_t done = 0;
  auto* p = static_cast<const char*>(buffer);
  while (done < n) {
    ssize_t r = ::pwrite(handle, p + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Without this a write that makes no progress would loop for ever.
    if (r == 0) return ENOSPC;
    done += static_cast<std::size_t>(r);
  }
  return 0;
}

int PosixFileLayer::sync(int handle) {
  int rc;
  do {
    rc = ::fdatasync(handle);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

int PosixFileLayer::truncate(int handle, std::uint64_t size) {
  int rc;
  do {
    rc = ::ftruncate(handle, static_cast<off_t>(size));
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

int PosixFileLayer::reserve(int handle, std::uint64_t offset, std::uint64_t n) {
  int rc;
  do {
    // posix_fallocate() returns its error and does not set errno, hence the test on rc. It also
    // makes the file longer when the range ends behind its end.
    rc = ::posix_fallocate(handle, static_cast<off_t>(offset), static_cast<off_t>(n));
  } while (rc == EINTR);
  return rc;
}

int PosixFileLayer::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixFileLayer::rename_new(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Other errors are final, among them EEXIST for a name that is taken.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without RENAME_NOREPLACE: link() refuses an existing name too.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

int PosixFileLayer::exchange(const std::string& a, const std::string& b) {
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

int PosixFileLayer::list_dir(const std::string& dir, std::vector<std::string>& names) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return errno;
  names.clear();
  // readdir() returns null both at the end and on failure, and only errno tells them apart, so it
  // is zeroed before each call.
  errno = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  // Saved before closedir() can change it.
  const int error = errno;
  ::closedir(d);
  return error;
}

int PosixFileLayer::unlink(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

// Makes created, renamed and removed names in the directory last through a crash, which syncing
// the file alone does not promise.
int PosixFileLayer::sync_dir(const std::string& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int rc = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return rc;
}

}  // namespace gm
