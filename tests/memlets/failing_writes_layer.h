#pragma once
// The real file system with a switch that makes writes and syncs fail, for
// the actions' handling of a memlet file that cannot be written.
#include <cerrno>

#include "keyed_file/file_layer.h"

namespace gm::test {

class FailingWritesLayer : public PosixFileLayer {
 public:
  // 0: everything works; otherwise every write and sync fails with it
  // (ENOSPC for a full disk, EIO for a failing one). Shrinking a file still
  // works, as it does on a full disk.
  int fail_with = 0;

  int pwrite(int handle, const void* buffer, std::size_t n, std::uint64_t offset) override {
    if (fail_with != 0) return fail_with;
    return PosixFileLayer::pwrite(handle, buffer, n, offset);
  }
  int sync(int handle) override {
    if (fail_with != 0) return fail_with;
    return PosixFileLayer::sync(handle);
  }
};

}  // namespace gm::test
