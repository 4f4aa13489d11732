#include "tool/open_memlet_file.h"

#include <ostream>

#include "records/memlet_record.h"

namespace gm::tool {

std::string open_failure_text(FileStatus status) {
  if (status == status::file_missing) return "no such file";
  if (status == status::file_locked) return "is in use by GO-MEMLET (or another tool); end it first";
  if (status == status::file_damaged) return "is not a memlet file, or is damaged (gomemlet-tool verify tells where)";
  if (status == status::file_refused) return "cannot be opened (permission, or not a regular file)";
  // A status without a sentence of its own is shown by its code, so no failure goes without a
  // reason.
  return "cannot be read (status " + std::string(status.text()) + ")";
}

std::string open_failure_text(FileStatus status, const FileError& error) {
  // The lock was had each time, on a file the name had left by then: not
  // in use, but renamed over again and again.
  if (status == status::file_locked && error.operation == FileOperation::moving)
    return "kept being replaced by another file while it was opened (something keeps renaming files onto "
           "this name); try again";
  return open_failure_text(status);
}

bool open_memlet_file_input(KeyedFile& file, const std::string& path, std::ostream& err) {
  const FileStatus s = file.open_input(path, memlet_key_length);
  if (s.ok()) return true;
  err << "gomemlet-tool: " << path << ": " << open_failure_text(s, file.last_error()) << "\n";
  return false;
}

}  // namespace gm::tool
