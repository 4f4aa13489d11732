#pragma once
// A new memlet file, built aside: written under a temporary name as its
// records come, and only when all of them are in made durable and given its
// name, never over an existing one. Otherwise the temporary file is removed.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "keyed_file/keyed_file.h"

namespace gm::tool {

// Anything has the name, a dangling link too.
bool path_exists(const std::string& path);

class NewFile {
 public:
  // The temporary file is PATH.TAG-PID.
  NewFile(FileLayer& files, const std::string& path, std::string_view tag = "load");
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Creates the file with its control record; false with the reason.
  bool begin(const std::string& last_number, std::string& why);
  bool started() const { return file_.has_value(); }
  FileStatus write(std::string_view record) { return file_->write(record); }
  FileStatus remove(std::string_view key) { return file_->remove(key); }
  FileStatus replace(std::string_view record) { return file_->replace(record); }

  // 0, or 2 with the reason on err.
  int finish(std::ostream& err);
  void abandon();

 private:
  FileLayer& files_;
  std::string path_, temp_;
  std::optional<KeyedFile> file_;
};

}  // namespace gm::tool
