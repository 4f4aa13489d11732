#include "keyed_file/aside_file.h"

#include <cerrno>

#include "keyed_file/file_path.h"

namespace gm {
namespace {

constexpr std::string_view kInfix = temporary_infix;
constexpr int kMaxTries = 16;

}  // namespace

bool is_temporary_of(std::string_view target_base, std::string_view name) {
  return is_temporary_name(target_base, kInfix, name);
}

int AsideFile::create(const std::string& target) {
  abandon();
  target_ = target;
  int e = EEXIST;
  for (int tries = 0; tries < kMaxTries; ++tries) {
    // A name of our own each time: whatever already lies beside the file, a
    // link or someone's file, is never opened, emptied or renamed over.
    name_ = target + std::string(kInfix) + unique_suffix();
    e = files_.open(name_, OpenMode::create_new, handle_);
    if (e == EEXIST) continue;
    if (e != 0) break;
    e = files_.lock(handle_, LockKind::exclusive);
    FileInfo mine, named;
    if (e == 0 && (e = files_.info(handle_, mine)) == 0) {
      // Between the creation and the lock, an opener cleaning up leftovers
      // may have taken it for one and removed it: then another name.
      if (files_.path_info(name_, named) == 0 && named.same_file(mine)) return 0;
      e = EEXIST;
    }
    files_.close(handle_);
    handle_ = -1;
    // Held by such an opener, it is that opener's to remove.
    if (e == EWOULDBLOCK || e == EEXIST) continue;
    files_.unlink(name_);
    break;
  }
  handle_ = -1;
  name_.clear();
  return e;
}

int AsideFile::publish_new(bool sync) {
  if (sync)
    if (int e = files_.sync(handle_); e != 0) return e;
  if (int e = files_.rename_new(name_, target_); e != 0) return e;
  published_ = true;
  return sync ? files_.sync_dir(directory_of(target_)) : 0;
}

AsideFile::Outcome AsideFile::publish_over(const FileInfo& held, bool sync) {
  if (sync && files_.sync(handle_) != 0) return Outcome::failed;
  if (const int e = files_.exchange(name_, target_); e == 0) {
    FileInfo out;
    const int looked = files_.path_info(name_, out);
    if (looked != 0 || !out.same_file(held)) {
      // Not the file we hold came out: it goes back under the name, and ours
      // back under the temporary's.
      if (files_.exchange(name_, target_) != 0 && files_.rename(name_, target_) != 0)
        name_.clear();  // someone's file: never removed
      return looked != 0 ? Outcome::failed : Outcome::not_held;
    }
    published_ = true;
    // The old file, now under the temporary's name; if it stays, the next
    // opener removes it.
    files_.unlink(name_);
  } else if (e == EINVAL || e == ENOSYS) {
    FileInfo named;
    if (files_.path_info(target_, named) != 0) return Outcome::failed;
    if (!named.same_file(held)) return Outcome::not_held;
    if (files_.rename(name_, target_) != 0) return Outcome::failed;
    published_ = true;
  } else {
    return Outcome::failed;
  }
  if (sync && files_.sync_dir(directory_of(target_)) != 0) return Outcome::dir_unsynced;
  return Outcome::published;
}

int AsideFile::release() {
  const int h = handle_;
  handle_ = -1;
  name_.clear();
  return h;
}

void AsideFile::abandon() {
  // Removed while still locked, so that no opener cleaning up takes it.
  if (!published_ && !name_.empty()) files_.unlink(name_);
  if (handle_ >= 0) files_.close(handle_);
  handle_ = -1;
  name_.clear();
  published_ = false;
}

}  // namespace gm
