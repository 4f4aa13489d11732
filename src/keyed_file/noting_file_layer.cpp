/*
 * Each file call goes on to the inner layer and its result comes back unchanged, while the first
 * nonzero result is kept in first_ with its operation. The calls reach note() through noted(),
 * except lock(), which also has to add the lock's holder. What is kept stands until clear(), so a
 * caller clears before an operation and reads first_failure() after it.
 */
#include "keyed_file/noting_file_layer.h"

#include <cerrno>

namespace gm {

void NotingFileLayer::note(FileOperation operation, int error, std::uint64_t offset) {
  // A later failure, such as a close after a failed write, must not hide the cause already held.
  if (failed()) return;
  first_.operation = operation;
  first_.error = error;
  first_.offset = offset;
}

// No offset is passed on, so first_.offset is 0 for every failure noted here, reads and writes
// included.
int NotingFileLayer::noted(FileOperation operation, int error) {
  if (error != 0) note(operation, error);
  return error;
}

int NotingFileLayer::open(const std::string& path, OpenMode mode, int& handle) {
  return noted(FileOperation::open, inner_.open(path, mode, handle));
}

int NotingFileLayer::close(int handle) { return noted(FileOperation::close, inner_.close(handle)); }

int NotingFileLayer::lock(int handle, LockKind kind) {
  const int e = inner_.lock(handle, kind);
  // failed() has to be asked before note() sets it: otherwise the holder of this lock could end up
  // in the record of an earlier failure.
  if (e != 0 && !failed()) {
    note(FileOperation::lock, e);
    if (e == EWOULDBLOCK) first_.lock_holder = inner_.lock_holder(handle);
  }
  return e;
}

int NotingFileLayer::info(int handle, FileInfo& info) { return noted(FileOperation::stat, inner_.info(handle, info)); }

int NotingFileLayer::path_info(const std::string& path, FileInfo& info) {
  return noted(FileOperation::stat, inner_.path_info(path, info));
}

// Recorded as a failed open, so first_failure() does not tell the two apart.
int NotingFileLayer::resolve(const std::string& path, std::string& real) {
  return noted(FileOperation::open, inner_.resolve(path, real));
}

int NotingFileLayer::pread(int handle, void* buffer, std::size_t n, std::uint64_t offset,
                           std::size_t& got) {
  return noted(FileOperation::read, inner_.pread(handle, buffer, n, offset, got));
}

int NotingFileLayer::pwrite(int handle, const void* buffer, std::size_t n, std::uint64_t offset) {
  return noted(FileOperation::write, inner_.pwrite(handle, buffer, n, offset));
}

int NotingFileLayer::sync(int handle) { return noted(FileOperation::sync, inner_.sync(handle)); }

int NotingFileLayer::truncate(int handle, std::uint64_t size) {
  return noted(FileOperation::truncate, inner_.truncate(handle, size));
}

int NotingFileLayer::reserve(int handle, std::uint64_t offset, std::uint64_t n) {
  return noted(FileOperation::reserve, inner_.reserve(handle, offset, n));
}

int NotingFileLayer::rename(const std::string& from, const std::string& to) {
  return noted(FileOperation::rename, inner_.rename(from, to));
}

// A target that exists is an error as well and is noted; a caller expecting it can go through
// inner().
int NotingFileLayer::rename_new(const std::string& from, const std::string& to) {
  return noted(FileOperation::rename, inner_.rename_new(from, to));
}

int NotingFileLayer::unlink(const std::string& path) { return noted(FileOperation::remove, inner_.unlink(path)); }

int NotingFileLayer::list_dir(const std::string& dir, std::vector<std::string>& names) {
  return noted(FileOperation::list, inner_.list_dir(dir, names));
}

int NotingFileLayer::sync_dir(const std::string& dir) { return noted(FileOperation::sync, inner_.sync_dir(dir)); }

}  // namespace gm
