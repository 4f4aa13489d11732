#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "keyed_file/file_layer.h"
#include "keyed_file/file_status.h"

namespace gm {

enum class Durability {
  synced,   // every acknowledged change is on the disk (the memlet file)
  scratch,  // no sync (the work file)
};

// A keyed file of variable-length records (1 to 429 bytes, any bytes) in key
// order. The key is the record's first key_length bytes, compared byte by
// byte. One read-next position is kept per open file.
class KeyedFile {
 public:
  static constexpr std::size_t max_record = 429;

  KeyedFile(FileLayer& files, Durability durability);
  ~KeyedFile();
  KeyedFile(const KeyedFile&) = delete;
  KeyedFile& operator=(const KeyedFile&) = delete;

  FileStatus open_io(std::string_view path, std::size_t key_length);
  FileStatus open_output(std::string_view path, std::size_t key_length);
  FileStatus open_input(std::string_view path, std::size_t key_length);
  FileStatus close();
  bool is_open() const;

  // Read by key; on "00" record holds exactly the stored bytes.
  FileStatus read(std::string_view key, std::string& record);
  FileStatus start_not_less(std::string_view key);
  FileStatus start_greater(std::string_view key);
  FileStatus read_next(std::string& record);
  FileStatus write(std::string_view record);
  FileStatus remove(std::string_view key);
  // Delete and write again under the same key as one commit: when it fails,
  // the old record is still in the file. "23" when there is no old record.
  FileStatus replace(std::string_view record);

 private:
  struct Impl;
  FileLayer& files_;
  Durability durability_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gm
