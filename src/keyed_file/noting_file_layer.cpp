#include "keyed_file/noting_file_layer.h"

#include <cerrno>

namespace gm {

void NotingFileLayer::note(const char* operation, int error, std::uint64_t offset) {
  if (failed()) return;
  first_.operation = operation;
  first_.error = error;
  first_.offset = offset;
}

int NotingFileLayer::noted(const char* operation, int error) {
  if (error != 0) note(operation, error);
  return error;
}

int NotingFileLayer::open(const std::string& path, OpenMode mode, int& handle) {
  return noted("open", inner_.open(path, mode, handle));
}

int NotingFileLayer::close(int handle) { return noted("close", inner_.close(handle)); }

int NotingFileLayer::lock(int handle, LockKind kind) {
  const int e = inner_.lock(handle, kind);
  if (e != 0 && !failed()) {
    note("lock", e);
    if (e == EWOULDBLOCK) first_.lock_holder = inner_.lock_holder(handle);
  }
  return e;
}

int NotingFileLayer::info(int handle, FileInfo& info) { return noted("stat", inner_.info(handle, info)); }

int NotingFileLayer::path_info(const std::string& path, FileInfo& info) {
  return noted("stat", inner_.path_info(path, info));
}

int NotingFileLayer::resolve(const std::string& path, std::string& real) {
  return noted("open", inner_.resolve(path, real));
}

int NotingFileLayer::pread(int handle, void* buffer, std::size_t n, std::uint64_t offset,
                           std::size_t& got) {
  return noted("read", inner_.pread(handle, buffer, n, offset, got));
}

int NotingFileLayer::pwrite(int handle, const void* buffer, std::size_t n, std::uint64_t offset) {
  return noted("write", inner_.pwrite(handle, buffer, n, offset));
}

int NotingFileLayer::sync(int handle) { return noted("sync", inner_.sync(handle)); }

int NotingFileLayer::truncate(int handle, std::uint64_t size) {
  return noted("truncate", inner_.truncate(handle, size));
}

int NotingFileLayer::reserve(int handle, std::uint64_t offset, std::uint64_t n) {
  return noted("reserve", inner_.reserve(handle, offset, n));
}

int NotingFileLayer::rename(const std::string& from, const std::string& to) {
  return noted("rename", inner_.rename(from, to));
}

int NotingFileLayer::rename_new(const std::string& from, const std::string& to) {
  return noted("rename", inner_.rename_new(from, to));
}

int NotingFileLayer::unlink(const std::string& path) { return noted("remove", inner_.unlink(path)); }

int NotingFileLayer::list_dir(const std::string& dir, std::vector<std::string>& names) {
  return noted("list", inner_.list_dir(dir, names));
}

int NotingFileLayer::sync_dir(const std::string& dir) { return noted("sync", inner_.sync_dir(dir)); }

}  // namespace gm
