#pragma once
// A file layer that passes every call on and remembers the first one that
// failed, so that a keyed file can tell why an operation failed without each
// of its routines carrying the errno back up.
#include <string>

#include "keyed_file/file_error.h"
#include "keyed_file/file_layer.h"

namespace gm {

class NotingFileLayer : public FileLayer {
 public:
  explicit NotingFileLayer(FileLayer& inner) : inner_(inner) {}

  // The first failure since clear() (operation none when there was none).
  const FileError& first_failure() const { return first_; }
  bool failed() const { return first_.operation != FileOperation::none; }
  // Notes a failure that is no call's: the contents (check), the kind of
  // file (type), or a lock that kept moving (lock).
  void note(FileOperation operation, int error, std::uint64_t offset = 0);
  void clear() {
    if (failed()) first_ = FileError{};
  }
  // The layer underneath, for calls whose failure is expected and no cause.
  FileLayer& inner() { return inner_; }

  int open(const std::string& path, OpenMode mode, int& handle) override;
  int close(int handle) override;
  int lock(int handle, LockKind kind) override;
  long lock_holder(int handle) override { return inner_.lock_holder(handle); }
  int info(int handle, FileInfo& info) override;
  int path_info(const std::string& path, FileInfo& info) override;
  int resolve(const std::string& path, std::string& real) override;
  int pread(int handle, void* buffer, std::size_t n, std::uint64_t offset,
            std::size_t& got) override;
  int pwrite(int handle, const void* buffer, std::size_t n, std::uint64_t offset) override;
  int sync(int handle) override;
  int truncate(int handle, std::uint64_t size) override;
  int reserve(int handle, std::uint64_t offset, std::uint64_t n) override;
  int rename(const std::string& from, const std::string& to) override;
  int rename_new(const std::string& from, const std::string& to) override;
  // A failed exchange is not noted: the caller falls back to a rename.
  int exchange(const std::string& a, const std::string& b) override {
    return inner_.exchange(a, b);
  }
  int unlink(const std::string& path) override;
  int list_dir(const std::string& dir, std::vector<std::string>& names) override;
  int sync_dir(const std::string& dir) override;

 private:
  int noted(FileOperation operation, int error);

  FileLayer& inner_;
  FileError first_;
};

}  // namespace gm
