#pragma once
// A memlet file built aside: written under a temporary name beside its
// final one as the records come, then made durable and given its name with
// one rename. The name leads to what it led to before, or to the whole new
// file, never to a part of it; until then nothing under the name changes.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "keyed_file/keyed_file.h"

namespace gm::tool {

class FileAside {
 public:
  // How the new file takes its name: only where nothing has it (a new
  // file), or over the file that has it (a file rewritten).
  enum class Publish { new_name, replace };

  // purpose names the temporary: PATH.purpose-PID.
  FileAside(FileLayer& files, const std::string& path, std::string_view purpose);
  ~FileAside();
  FileAside(const FileAside&) = delete;
  FileAside& operator=(const FileAside&) = delete;

  // Creates the temporary at the format level, with its control record;
  // false with the reason.
  bool begin(std::uint16_t level, std::string_view control_record, std::string& why);
  bool started() const { return file_.has_value(); }
  FileStatus write(std::string_view record);

  // Closes and syncs the temporary and gives it the name: 0, or 2 with
  // the reason on err and the temporary removed.
  int publish(Publish how, std::ostream& err);
  void abandon();

 private:
  FileLayer& files_;
  std::string path_, temp_;
  std::optional<KeyedFile> file_;
};

}  // namespace gm::tool
