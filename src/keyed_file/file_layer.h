#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gm {

// How a file is opened through the file layer.
enum class OpenMode {
  read_only,     // an existing file, for reading
  read_write,    // an existing file, for reading and writing
  create_write,  // read and write, created if missing, never truncated
  read_write_own,  // read_write, but a symbolic link under the name is refused (ELOOP)
  create_new,    // read and write, created now: EEXIST if anything has the name, links included
};

enum class LockKind { shared, exclusive };

struct FileInfo {
  std::uint64_t size = 0;
  bool regular = false;
  // Which file it is: the same device and inode are the same file.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t links = 0;  // names the file has (hard links)
  bool same_file(const FileInfo& other) const {
    return device == other.device && inode == other.inode;
  }
};

// Everything the keyed file asks of the file system goes through here, so
// tests can inject short writes, a full disk, I/O errors and crashes.
// Every call returns 0 or an errno value; a handle is a small integer that
// only the layer that gave it out understands.
class FileLayer {
 public:
  virtual ~FileLayer() = default;

  virtual int open(const std::string& path, OpenMode mode, int& handle) = 0;
  virtual int close(int handle) = 0;
  // Never waits: EWOULDBLOCK when another open file holds a conflicting lock.
  virtual int lock(int handle, LockKind kind) = 0;
  // The process that holds a lock on the file that conflicts with ours, when
  // the system tells; else 0.
  virtual long lock_holder(int handle) = 0;
  virtual int info(int handle, FileInfo& info) = 0;
  // The file the name leads to now (following symbolic links).
  virtual int path_info(const std::string& path, FileInfo& info) = 0;
  // The name of the file the path leads to, every symbolic link followed:
  // for an existing file its real path; where the last link leads nowhere,
  // the name a file created through the path gets (ENOENT when even its
  // directory is missing).
  virtual int resolve(const std::string& path, std::string& real) = 0;
  // Reads up to n bytes; got < n only at the end of the file.
  virtual int pread(int handle, void* buffer, std::size_t n, std::uint64_t offset,
                    std::size_t& got) = 0;
  // Writes all n bytes or fails; after a failure any part may have been written.
  virtual int pwrite(int handle, const void* buffer, std::size_t n, std::uint64_t offset) = 0;
  // fdatasync: the file's data, and its size, are on the disk.
  virtual int sync(int handle) = 0;
  virtual int truncate(int handle, std::uint64_t size) = 0;
  // Allocates disk space for bytes [offset, offset + n), growing the file
  // (with zeros) if it is shorter, so that later writes there cannot find
  // the disk full. After a failure the file may have grown.
  virtual int reserve(int handle, std::uint64_t offset, std::uint64_t n) = 0;
  // Replaces `to` if it exists.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  // Fails with EEXIST if `to` exists; never replaces a file.
  virtual int rename_new(const std::string& from, const std::string& to) = 0;
  // Swaps the two names atomically: each then leads to the other's file.
  // EINVAL or ENOSYS where the file system cannot (the caller falls back).
  virtual int exchange(const std::string& a, const std::string& b) = 0;
  virtual int unlink(const std::string& path) = 0;
  // The names in the directory (without "." and ".."), in no set order.
  virtual int list_dir(const std::string& dir, std::vector<std::string>& names) = 0;
  // Makes creations, renames and removals in the directory durable.
  virtual int sync_dir(const std::string& dir) = 0;
};

// The real file system (POSIX calls). Handles are file descriptors.
class PosixFileLayer : public FileLayer {
 public:
  PosixFileLayer() = default;

  int open(const std::string& path, OpenMode mode, int& handle) override;
  int close(int handle) override;
  int lock(int handle, LockKind kind) override;
  long lock_holder(int handle) override;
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
  int exchange(const std::string& a, const std::string& b) override;
  int unlink(const std::string& path) override;
  int list_dir(const std::string& dir, std::vector<std::string>& names) override;
  int sync_dir(const std::string& dir) override;
};

}  // namespace gm
