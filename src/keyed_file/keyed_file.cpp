// Interim engine: the whole file is held in a map and rewritten on every
// change. Correct, not crash-safe; replaced by the log-structured engine.
#include "keyed_file/keyed_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

namespace gm {

struct KeyedFile::Impl {
  std::string path;
  std::size_t key_length = 0;
  bool writable = false;
  std::map<std::string, std::string> records;
  enum class Pos { at_or_after, after, eof } pos = Pos::at_or_after;
  std::string pos_key;

  bool save() {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (auto& [k, r] : records) {
      out.put(static_cast<char>(r.size() >> 8));
      out.put(static_cast<char>(r.size() & 0xFF));
      out.write(r.data(), static_cast<std::streamsize>(r.size()));
    }
    return static_cast<bool>(out);
  }
  bool load() {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string all((std::istreambuf_iterator<char>(in)), {});
    std::size_t i = 0;
    while (i + 2 <= all.size()) {
      std::size_t n = (static_cast<unsigned char>(all[i]) << 8) | static_cast<unsigned char>(all[i + 1]);
      i += 2;
      if (i + n > all.size()) return false;
      std::string r = all.substr(i, n);
      i += n;
      records[r.substr(0, key_length)] = r;
    }
    return i == all.size();
  }
};

KeyedFile::KeyedFile(FileLayer& files, Durability durability)
    : files_(files), durability_(durability) {}
KeyedFile::~KeyedFile() = default;

bool KeyedFile::is_open() const { return impl_ != nullptr; }

FileStatus KeyedFile::open_io(std::string_view path, std::size_t key_length) {
  auto impl = std::make_unique<Impl>();
  impl->path = std::string(path);
  impl->key_length = key_length;
  impl->writable = true;
  std::ifstream probe(impl->path, std::ios::binary);
  if (!probe) return status::file_missing;
  if (!impl->load()) return status::file_damaged;
  impl_ = std::move(impl);
  return status::success;
}

FileStatus KeyedFile::open_output(std::string_view path, std::size_t key_length) {
  auto impl = std::make_unique<Impl>();
  impl->path = std::string(path);
  impl->key_length = key_length;
  impl->writable = true;
  if (!impl->save()) return status::io_error;
  impl_ = std::move(impl);
  return status::success;
}

FileStatus KeyedFile::open_input(std::string_view path, std::size_t key_length) {
  FileStatus s = open_io(path, key_length);
  if (s.ok()) impl_->writable = false;
  return s;
}

FileStatus KeyedFile::close() {
  if (!impl_) return status::not_open;
  impl_.reset();
  return status::success;
}

FileStatus KeyedFile::read(std::string_view key, std::string& record) {
  if (!impl_) return status::not_open;
  auto it = impl_->records.find(std::string(key));
  if (it == impl_->records.end()) return status::not_found;
  record = it->second;
  impl_->pos = Impl::Pos::after;
  impl_->pos_key = it->first;
  return status::success;
}

FileStatus KeyedFile::start_not_less(std::string_view key) {
  if (!impl_) return status::not_open;
  auto it = impl_->records.lower_bound(std::string(key));
  if (it == impl_->records.end()) {
    impl_->pos = Impl::Pos::eof;
    return status::not_found;
  }
  impl_->pos = Impl::Pos::at_or_after;
  impl_->pos_key = it->first;
  return status::success;
}

FileStatus KeyedFile::start_greater(std::string_view key) {
  if (!impl_) return status::not_open;
  auto it = impl_->records.upper_bound(std::string(key));
  if (it == impl_->records.end()) {
    impl_->pos = Impl::Pos::eof;
    return status::not_found;
  }
  impl_->pos = Impl::Pos::at_or_after;
  impl_->pos_key = it->first;
  return status::success;
}

FileStatus KeyedFile::read_next(std::string& record) {
  if (!impl_) return status::not_open;
  auto& m = impl_->records;
  std::map<std::string, std::string>::iterator it;
  switch (impl_->pos) {
    case Impl::Pos::eof: return status::end_of_file;
    case Impl::Pos::at_or_after: it = m.lower_bound(impl_->pos_key); break;
    case Impl::Pos::after: it = m.upper_bound(impl_->pos_key); break;
  }
  if (it == m.end()) {
    impl_->pos = Impl::Pos::eof;
    return status::end_of_file;
  }
  record = it->second;
  impl_->pos = Impl::Pos::after;
  impl_->pos_key = it->first;
  return status::success;
}

FileStatus KeyedFile::write(std::string_view record) {
  if (!impl_ || !impl_->writable) return status::not_open;
  if (record.empty() || record.size() > max_record || record.size() < impl_->key_length)
    return status::bad_record;
  std::string key(record.substr(0, impl_->key_length));
  if (impl_->records.count(key)) return status::duplicate_key;
  impl_->records[key] = std::string(record);
  if (!impl_->save()) return status::io_error;
  return status::success;
}

FileStatus KeyedFile::remove(std::string_view key) {
  if (!impl_ || !impl_->writable) return status::not_open;
  if (impl_->records.erase(std::string(key)) == 0) return status::not_found;
  if (!impl_->save()) return status::io_error;
  return status::success;
}

FileStatus KeyedFile::replace(std::string_view record) {
  if (!impl_ || !impl_->writable) return status::not_open;
  if (record.empty() || record.size() > max_record || record.size() < impl_->key_length)
    return status::bad_record;
  std::string key(record.substr(0, impl_->key_length));
  auto it = impl_->records.find(key);
  if (it == impl_->records.end()) return status::not_found;
  it->second = std::string(record);
  if (!impl_->save()) return status::io_error;
  return status::success;
}

}  // namespace gm
