#pragma once
// A memlet file built aside: written under a temporary name of its own
// beside its final one as the records come (the keyed file's open_build),
// then made durable and given its name. The name leads to what it led to
// before, or to the whole new file, never to a part of it; until then
// nothing under the name changes, and a file abandoned leaves nothing.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "keyed_file/keyed_file.h"

namespace gm::tool {

// Anything has the name, a dangling link too.
bool path_exists(const std::string& path);

class FileAside {
 public:
  FileAside(FileLayer& files, const std::string& path) : files_(files), path_(path) {}
  FileAside(const FileAside&) = delete;
  FileAside& operator=(const FileAside&) = delete;

  // Creates the temporary at the format level, with its control record;
  // false with the reason.
  bool begin(std::uint16_t level, std::string_view control_record, std::string& why);
  bool started() const { return file_.has_value(); }
  FileStatus write(std::string_view record);
  FileStatus remove(std::string_view key) { return file_->remove(key); }
  FileStatus replace(std::string_view record) { return file_->replace(record); }

  // Syncs the temporary and gives it the name: with no `held`, only where
  // nothing has the name (a new file); with it, in place of the file that
  // `held` has open, and only of that one (a file rewritten). 0, or 2 with
  // the reason on err and the temporary removed.
  int publish(std::ostream& err, const KeyedFile* held = nullptr);
  void abandon() { file_.reset(); }

 private:
  FileLayer& files_;
  std::string path_;
  std::optional<KeyedFile> file_;  // removes the unpublished temporary when it goes
};

}  // namespace gm::tool
