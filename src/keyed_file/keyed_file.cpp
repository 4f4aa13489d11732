// The record operations and the read-next position. The log itself is
// handled by keyed_file_open.cpp, keyed_file_append.cpp and
// keyed_file_compact.cpp.
#include "keyed_file/keyed_file.h"

#include <cerrno>

#include "keyed_file/keyed_file_impl.h"
#include "keyed_file/log_format.h"

namespace gm {
namespace {

// The key is the front part of the record, so it can be no longer than the longest record.
bool valid_key_length(std::size_t n) { return n >= 1 && n <= KeyedFile::max_record; }

}  // namespace

KeyedFile::KeyedFile(FileLayer& files, Durability durability)
    : files_(files), durability_(durability) {}

// The status of close() is lost here; a caller who must know whether the last records were stored
// calls close() first.
KeyedFile::~KeyedFile() { close(); }

bool KeyedFile::is_open() const { return impl_ != nullptr; }

std::size_t KeyedFile::record_count() const { return impl_ ? impl_->index.size() : 0; }

std::size_t KeyedFile::memory_bytes() const {
  if (!impl_) return 0;
  // The pending buffer counts with its full capacity as soon as it exists, however little it
  // holds.
  return impl_->arena.memory_bytes() + impl_->index.memory_bytes() +
         (impl_->pending ? Impl::kPendingCapacity : 0);
}

KeyedFile::LogSummary KeyedFile::log_summary() const {
  if (!impl_) return {};
  const Impl& f = *impl_;
  // The fourth value is the dead part of the log: what lies between the file header and log_end
  // and belongs to no current record. Replaced entries count in it, and so do delete entries,
  // which remove() never adds to live_bytes.
  return {f.file_size, f.log_end, f.live_bytes, f.log_end - log_format::kFileHeaderSize - f.live_bytes,
          f.torn_tail};
}

// Shared by all the opens. The file open before is closed first, so a failed open leaves none
// open. The new Impl is built aside and moved into impl_ only on success; otherwise it is
// destroyed on return, after its first failure has been copied out.
FileStatus KeyedFile::open_with(std::string_view path, std::size_t key_length, bool writable,
                                Opening how) {
  close();
  if (!valid_key_length(key_length)) {
    last_error_ = {FileOperation::use, EINVAL};
    return status::bad_record;
  }
  auto impl = std::make_unique<Impl>(files_, durability_, path, key_length, writable);
  impl->compaction_floor = compaction_floor_;
  impl->follow_links = follow_links_;
  impl->readable_level = readable_level_;
  const FileStatus s = how == Opening::create     ? impl->create_empty()
                       : how == Opening::build    ? impl->create_build()
                       : how == Opening::unlocked ? impl->open_unlocked()
                                                  : impl->open_existing();
  if (s.ok()) {
    impl->noted.clear();
    impl_ = std::move(impl);
    last_error_ = {};
  } else {
    last_error_ = impl->noted.first_failure();
    // With operation none and errno 0, describe() would say "no error" about an open that failed.
    if (last_error_.operation == FileOperation::none) last_error_.operation = FileOperation::open;
  }
  return s;
}

FileStatus KeyedFile::open_io(std::string_view path, std::size_t key_length) {
  return open_with(path, key_length, true, Opening::existing);
}

FileStatus KeyedFile::open_input(std::string_view path, std::size_t key_length) {
  return open_with(path, key_length, false, Opening::existing);
}

FileStatus KeyedFile::open_output(std::string_view path, std::size_t key_length) {
  return open_with(path, key_length, true, Opening::create);
}

FileStatus KeyedFile::open_build(std::string_view path, std::size_t key_length) {
  return open_with(path, key_length, true, Opening::build);
}

bool KeyedFile::building() const { return impl_ && impl_->building; }

FileStatus KeyedFile::publish() {
  if (!building()) {
    last_error_ = {FileOperation::use, EBADF};
    return status::not_open;
  }
  if (FileStatus s = impl_->refusal(); !s.ok()) return finish(s);
  return finish(impl_->publish());
}

FileStatus KeyedFile::publish_over(const KeyedFile& held) {
  // Both sides must be ready: this object still building, the other open for writing.
  if (!building() || !held.impl_ || !held.impl_->writable) {
    last_error_ = {FileOperation::use, EBADF};
    return status::not_open;
  }
  if (FileStatus s = impl_->refusal(); !s.ok()) return finish(s);
  return finish(impl_->publish(&held.impl_->held));
}

// The common end of the changing operations: it turns a status into last_error_ and clears the
// noted failures, so that the next operation starts with none. The status itself passes through
// unchanged.
FileStatus KeyedFile::finish(FileStatus s) {
  if (!impl_) return s;
  NotingFileLayer& noted = impl_->noted;
  // The cause of a break is kept once, because noted is cleared below. Later calls refused with
  // file_failed then still report the failure that began it.
  if (impl_->broken && impl_->broken_by.operation == FileOperation::none) {
    impl_->broken_by = noted.first_failure();
    if (impl_->broken_by.operation == FileOperation::none) impl_->broken_by.operation = FileOperation::sync;
  }
  // These outcomes are answers about the data, not failures, and leave last_error_ as it was.
  const bool answer = s.ok() || s.end_of_file() || s == status::duplicate_key || s == status::not_found;
  if (!answer) {
    if (s == status::not_open) last_error_ = {FileOperation::use, EBADF};
    else if (s == status::bad_record) last_error_ = {FileOperation::use, EINVAL};
    else if (s == status::file_failed) last_error_ = impl_->broken_by;
    else if (s == status::file_replaced) last_error_ = {FileOperation::replaced, 0};
    else last_error_ = noted.first_failure();
    if (last_error_.operation == FileOperation::none) last_error_.operation = FileOperation::write;
  }
  noted.clear();
  return s;
}

FileStatus KeyedFile::close() {
  if (!impl_) return status::not_open;
  // Failures noted earlier must not be reported as the cause of a failing close.
  impl_->noted.clear();
  FileStatus s = status::success;
  Impl& f = *impl_;
  if (f.building) {
    // Never published: nothing of it stays.
    f.handle = -1;
    f.building.reset();
    impl_.reset();
    return s;
  }
  // Acknowledged records of a scratch file that never reached the disk.
  if (f.writable && f.durability == Durability::scratch &&
      (f.broken || !f.flush_pending().ok()))
    s = status::io_error;
  // The zeros written ahead of the log are not needed once it is closed.
  if (f.writable && f.refusal().ok() && f.file_size > f.log_end &&
      f.files.truncate(f.handle, f.log_end) != 0)
    s = status::io_error;
  // The handle is closed even when a step above failed, and a later success does not hide that
  // failure. finish() must run before the reset, since it reads the noted failures from impl_.
  if (f.files.close(f.handle) != 0) s = status::io_error;
  f.handle = -1;
  finish(s);
  impl_.reset();
  return s;
}

FileStatus KeyedFile::read(std::string_view key, std::string& record) {
  if (!impl_) return status::not_open;
  Impl& f = *impl_;
  // A longer key is cut to key_length, a shorter one is refused. A failed read leaves both the
  // record and the read-next position alone.
  if (key.size() < f.key_length) return status::bad_record;
  key = key.substr(0, f.key_length);
  const char* e = f.index.find_entry(key);
  if (!e) return status::not_found;
  record.assign(log_format::entry_payload(e), log_format::entry_length(e));
  // The next read_next looks up the record after this one when it comes.
  f.pos = Impl::Pos::after;
  f.pos_key.assign(key);
  // This value is meant to match no index version, so read_next() searches by pos_key. A read not
  // followed by read_next() thus saves that search.
  f.cursor_version = ~std::uint64_t{0};
  return status::success;
}

FileStatus KeyedFile::start(std::string_view key, bool strictly_greater) {
  if (!impl_) return status::not_open;
  Impl& f = *impl_;
  // Unlike read(), this accepts a key shorter than key_length and searches with it as it is.
  key = key.substr(0, f.key_length);
  RecordIndex::Cursor at = strictly_greater ? f.index.upper_bound(key) : f.index.lower_bound(key);
  if (f.index.at_end(at)) {
    f.pos = Impl::Pos::end_of_file;
    return status::not_found;
  }
  f.pos = Impl::Pos::at_or_after;
  // The key found is kept, not the one asked for. If start finds 25 for 20 and 25 is then removed,
  // read_next() goes on with the first key not less than 25.
  f.pos_key.assign(f.key_of(f.index.entry(at)));
  f.cursor = at;
  f.cursor_version = f.index.version();
  return status::success;
}

FileStatus KeyedFile::start_not_less(std::string_view key) { return start(key, false); }

FileStatus KeyedFile::start_greater(std::string_view key) { return start(key, true); }

FileStatus KeyedFile::read_next(std::string& record) {
  if (!impl_) return status::not_open;
  Impl& f = *impl_;
  // The end is remembered: records added later are not returned until a read() or start() sets a
  // new position.
  if (f.pos == Impl::Pos::end_of_file) return status::end_of_file;
  RecordIndex::Cursor at = f.cursor;
  // The saved cursor holds only while the index is unchanged. After a change the place is found
  // again by key: if 20 was returned last and 25 has been inserted since, upper_bound(20) leads to
  // 25, even if 20 itself is gone.
  if (f.cursor_version != f.index.version())
    at = f.pos == Impl::Pos::after ? f.index.upper_bound(f.pos_key)
                                   : f.index.lower_bound(f.pos_key);
  if (f.index.at_end(at)) {
    f.pos = Impl::Pos::end_of_file;
    return status::end_of_file;
  }
  const char* e = f.index.entry(at);
  record.assign(log_format::entry_payload(e), log_format::entry_length(e));
  f.pos = Impl::Pos::after;
  f.pos_key.assign(f.key_of(e));
  // The cursor already stands on the next entry, or at the end, which the next call checks.
  // pos_key stays on the record just returned, for a search should the index change.
  f.index.advance(at);
  f.index.prefetch_after(at);
  f.cursor = at;
  f.cursor_version = f.index.version();
  return status::success;
}

FileStatus KeyedFile::check_change() {
  if (!impl_ || !impl_->writable) {
    last_error_ = {FileOperation::use, EBADF};
    return status::not_open;
  }
  return impl_->refusal().ok() ? status::success : finish(impl_->refusal());
}

FileStatus KeyedFile::write(std::string_view record) {
  if (FileStatus s = check_change(); !s.ok()) return s;
  Impl& f = *impl_;
  if (record.size() < f.key_length || record.size() > max_record) return finish(status::bad_record);
  // In a batch the entry is only staged, before any look at the index, so a duplicate key is not
  // reported here.
  if (f.batch) return f.stage(log_format::kPut, record);
  const std::string_view key = record.substr(0, f.key_length);
  // One search serves both the duplicate test and the place of insertion.
  RecordIndex::Cursor at = f.index.lower_bound(key);
  if (f.index.holds(at, key)) return status::duplicate_key;
  const std::size_t n = log_format::kEntryHeaderSize + record.size();
  char* e = f.arena.allocate(n);
  log_format::encode_entry(e, log_format::kPut, record.data(), record.size());
  // The log comes before the index: if the append fails, the entry's memory is given back and the
  // index still shows the old state.
  if (FileStatus s = f.append(e, n); !s.ok()) {
    f.arena.give_back(e);
    return finish(s);
  }
  f.index.insert(at, e);
  f.live_bytes += n;
  // The record is already appended and indexed here, so a failure from compaction does not mean
  // that it was left out.
  return finish(f.maybe_compact());
}

FileStatus KeyedFile::remove(std::string_view key) {
  if (FileStatus s = check_change(); !s.ok()) return s;
  Impl& f = *impl_;
  if (key.size() < f.key_length) return finish(status::bad_record);
  key = key.substr(0, f.key_length);
  if (f.batch) return f.stage(log_format::kDelete, key);
  RecordIndex::Cursor at;
  if (!f.index.find(key, at)) return status::not_found;
  // A delete entry is needed only in the log, so it is built on the stack instead of in the arena.
  char entry[log_format::kMaxEntry];
  const std::size_t n = log_format::encode_entry(entry, log_format::kDelete, key.data(), key.size());
  if (FileStatus s = f.append(entry, n); !s.ok()) return finish(s);
  // The old entry's size is read through the cursor, so this must come before the erase.
  f.live_bytes -= f.entry_size(f.index.entry(at));
  f.index.erase(at);
  return finish(f.maybe_compact());
}

FileStatus KeyedFile::replace(std::string_view record) {
  if (FileStatus s = check_change(); !s.ok()) return s;
  Impl& f = *impl_;
  if (record.size() < f.key_length || record.size() > max_record) return finish(status::bad_record);
  if (f.batch) return f.stage(log_format::kReplace, record);
  RecordIndex::Cursor at;
  if (!f.index.find(record.substr(0, f.key_length), at)) return status::not_found;
  const std::size_t n = log_format::kEntryHeaderSize + record.size();
  char* e = f.arena.allocate(n);
  log_format::encode_entry(e, log_format::kReplace, record.data(), record.size());
  if (FileStatus s = f.append(e, n); !s.ok()) {
    f.arena.give_back(e);
    return finish(s);
  }
  // The old size must be taken before set() puts the new entry in its place. With 1000 live bytes,
  // replacing an entry of 120 bytes by one of 150 gives 1030.
  f.live_bytes = f.live_bytes - f.entry_size(f.index.entry(at)) + n;
  f.index.set(at, e);
  return finish(f.maybe_compact());
}

}  // namespace gm
