// The file's format level: the version in its header, rewritten in place.
#include "keyed_file/keyed_file.h"
#include "keyed_file/keyed_file_impl.h"
#include "keyed_file/log_format.h"

namespace gm {

static_assert(KeyedFile::first_level == log_format::kVersion);
static_assert(KeyedFile::highest_level == log_format::kHighestLevel);

FileStatus KeyedFile::Impl::write_level(std::uint16_t new_level) {
  if (new_level == level) return status::success;
  char header[log_format::kFileHeaderSize];
  log_format::encode_file_header(header, key_length, new_level);
  // The header lies within the first page, so it is written whole or not
  // at all: the file is of the old level or of the new one.
  if (files.pwrite(handle, header, sizeof header, 0) != 0) {
    // What the failed write left is unknown: put the old header back.
    log_format::encode_file_header(header, key_length, level);
    if (files.pwrite(handle, header, sizeof header, 0) != 0) broken = true;
    return status::io_error;
  }
  if (durability == Durability::synced && files.sync(handle) != 0) {
    broken = true;
    return status::file_failed;
  }
  level = new_level;
  return status::success;
}

std::uint16_t KeyedFile::format_level() const { return impl_ ? impl_->level : 0; }

FileStatus KeyedFile::set_format_level(std::uint16_t level) {
  if (FileStatus s = check_change(); !s.ok()) return s;
  if (!log_format::known_level(level)) return finish(status::bad_record);
  if (impl_->batch) return finish(status::not_open);
  return finish(impl_->write_level(level));
}

}  // namespace gm
