#pragma once
#include <string_view>

namespace gm {

// Everything the keyed file asks of the file system goes through here, so
// tests can inject short writes, a full disk, I/O errors and crashes.
class FileLayer {
 public:
  virtual ~FileLayer() = default;
};

// The real file system (POSIX calls).
class PosixFileLayer : public FileLayer {};

}  // namespace gm
