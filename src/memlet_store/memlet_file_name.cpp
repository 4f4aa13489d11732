#include "memlet_store/memlet_file_name.h"

#include <cerrno>

#include "platform/cp437.h"

namespace gm {

std::string_view trimmed_name(const Field<30>& memlet_file_name) {
  return trim_right(memlet_file_name.view());
}

std::string memlet_file_path(FileLayer& files, const Field<30>& memlet_file_name) {
  const std::string_view old_name = trimmed_name(memlet_file_name);
  std::string name = cp437_name_to_utf8(old_name);
  if (name == old_name) return name;
  // Anything under the UTF-8 name, or a failure to look, keeps that name: a
  // file is never created beside something that may be the user's.
  FileInfo info;
  if (files.path_info(name, info) == ENOENT && files.path_info(std::string(old_name), info) == 0)
    return std::string(old_name);
  return name;
}

}  // namespace gm
