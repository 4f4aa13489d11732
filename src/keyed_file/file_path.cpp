/*
 * Finds a path's directory from its text alone and makes short random suffixes for file names.
 */
#include "keyed_file/file_path.h"

#include <chrono>
#include <cstdio>
#include <random>

namespace gm {

std::string directory_of(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  // A trailing slash is not skipped: "a/b/" gives "a/b".
  return std::string(path.substr(0, slash));
}

std::string unique_suffix() {
  unsigned word;
  try {
    std::random_device device;
    word = static_cast<unsigned>(device());
  } catch (...) {
    // No source of randomness: the clock still makes a clash unlikely.
    word = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  // The dot, eight digits and the terminator need 10 bytes.
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%08x", word);
  return suffix;
}

}  // namespace gm
