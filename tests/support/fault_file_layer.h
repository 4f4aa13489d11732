#pragma once
// A file layer for tests that forwards to the real file system and can
// - fail the n-th call of one kind with an errno, once or for good, and make
//   a failing write leave part of its bytes behind (a short write);
// - "crash" at the n-th changing call: from then on nothing reaches the disk
//   and every call fails;
// - simulate a power loss: names go back to what the last directory sync
//   made durable, and every file to what its last sync made durable, with
//   (when given a seed) any subset of the pages (4 KiB, or sectors of 512
//   bytes) written since then and of the size changes since then, applied
//   in any order;
// - let something else happen between two calls (another process renaming,
//   locking or writing the file), just before the n-th call.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "keyed_file/file_layer.h"

namespace gm::test {

enum class FileCall { open, close, lock, info, pread, pwrite, sync, truncate, rename, unlink, sync_dir, reserve, path_info, resolve, exchange, list_dir };

class FaultFileLayer : public FileLayer {
 public:
  FaultFileLayer() = default;

  // The n-th (from 1) later call of this kind fails with `error`; with
  // `forever`, every call after it too. A failing pwrite first writes
  // `partial_bytes` of its bytes, if that many.
  void fail(FileCall call, int n, int error, bool forever = false, std::size_t partial_bytes = 0);
  // The n-th (from 1) later changing call (pwrite, sync, truncate, reserve,
  // rename, unlink, sync_dir) is where the process dies; a pwrite there writes
  // `partial_bytes` of its bytes first.
  void crash_at(int n, std::size_t partial_bytes = 0);
  bool crashed() const { return crashed_; }
  // Runs `action` just before the n-th (from 1) later call of this kind, or,
  // without a kind, the n-th later call of any kind. The action must not use
  // this layer.
  void before(FileCall call, int n, std::function<void()> action);
  void before_call(int n, std::function<void()> action);
  // Runs `action` with the path just before every later open, so that a test
  // can plant something under a name the moment it is opened.
  void before_open(std::function<void(const std::string& path)> action) {
    before_open_ = std::move(action);
  }
  // Calls made so far (of any kind, the failed ones too).
  int calls() const { return calls_; }
  // Changing calls made so far.
  int changing_calls() const { return changing_calls_; }
  // Calls of this kind made so far (not those refused after a crash).
  int calls(FileCall call) const {
    auto it = calls_by_kind_.find(call);
    return it == calls_by_kind_.end() ? 0 : it->second;
  }
  // The process dies and the machine runs on: every handle still open is
  // closed, its locks with it, and the files stay as they are.
  void kill();
  // Puts every file this layer has seen back to its durable state and closes
  // every handle still open. Call after a crash, before reopening with
  // another layer.
  void power_loss();
  // The same, but of each file's changes since its last sync, the pages
  // and size changes that the seed picks reach the disk, in the order it
  // picks.
  void power_loss(std::uint32_t seed, std::size_t page = 4096);

  int open(const std::string& path, OpenMode mode, int& handle) override;
  int close(int handle) override;
  int lock(int handle, LockKind kind) override;
  long lock_holder(int handle) override { return real_.lock_holder(handle); }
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

 private:
  struct Rule {
    FileCall call;
    int countdown;
    int error;
    bool forever;
    std::size_t partial_bytes;
    bool fired = false;
  };
  struct Hook {
    bool any_call;
    FileCall call;
    int countdown;
    std::function<void()> action;
  };
  // 0, or the errno this call is to fail with; runs the hooks due first.
  int injected(FileCall call, std::size_t* partial = nullptr);
  // True when the process has died at (or before) this changing call.
  bool dies(std::size_t* partial = nullptr);
  unsigned long inode_of(int handle) const;
  std::string contents(int fd) const;
  void note_path(const std::string& path);

  // A change to a file since its last sync: bytes written at an offset, or
  // its size set (a truncation, or growth by a reservation).
  struct Change {
    std::uint64_t offset;
    std::string bytes;
    bool sets_size;
  };
  void note_change(int handle, Change c);
  void restore(std::uint32_t seed, bool keep_some, std::size_t page);

  PosixFileLayer real_;
  std::map<unsigned long, std::vector<Change>> unsynced_;  // by inode
  std::vector<Rule> rules_;
  std::map<FileCall, int> calls_by_kind_;
  std::vector<Hook> hooks_;
  std::function<void(const std::string&)> before_open_;
  int calls_ = 0;
  int crash_countdown_ = 0;
  std::size_t crash_partial_ = 0;
  bool crashed_ = false;
  int changing_calls_ = 0;

  std::map<unsigned long, std::string> durable_content_;  // by inode
  std::map<std::string, unsigned long> durable_names_;    // name -> inode
  std::set<std::string> paths_;                           // every name seen
  std::set<int> open_handles_;
};

}  // namespace gm::test
