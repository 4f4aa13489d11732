#include "keyed_file/file_path.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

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

bool is_temporary_name(std::string_view base, std::string_view infix, std::string_view name) {
  // unique_suffix() gives a dot and eight lower-case hex digits.
  if (name.size() != base.size() + infix.size() + 9 || !name.starts_with(base)) return false;
  name.remove_prefix(base.size());
  if (!name.starts_with(infix) || name[infix.size()] != '.') return false;
  for (const char c : name.substr(infix.size() + 1))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

void remove_left_temporaries(FileLayer& files, const std::string& dir, std::string_view base,
                             std::string_view infix) {
  std::vector<std::string> names;
  if (files.list_dir(dir, names) != 0) return;
  for (const std::string& name : names) {
    if (!is_temporary_name(base, infix, name)) continue;
    const std::string temp = dir == "." ? name : dir == "/" ? "/" + name : dir + "/" + name;
    // A link under the name is refused here and stays; so does a temporary
    // whose writer holds its lock (a compaction, a load under way).
    int h = -1;
    if (files.open(temp, OpenMode::read_write_own, h) != 0) continue;
    FileInfo held, named;
    if (files.info(h, held) == 0 && held.regular && files.lock(h, LockKind::exclusive) == 0 &&
        files.path_info(temp, named) == 0 && named.same_file(held))
      (void)files.unlink(temp);
    files.close(h);
  }
}

}  // namespace gm
