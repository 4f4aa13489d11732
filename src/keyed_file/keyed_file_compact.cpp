// Compaction: the live records, in key order, are written to a temporary
// file in the same directory, which is synced and put under the name in
// place of the log, only while the name still leads to the log.
#include <vector>

#include "keyed_file/keyed_file_impl.h"
#include "keyed_file/log_format.h"

namespace gm {

FileStatus KeyedFile::Impl::compact() {
  using namespace log_format;
  const bool synced = durability == Durability::synced;
  AsideFile aside(files);
  if (aside.create(path) != 0) return status::io_error;
  const int h = aside.handle();
  FileInfo fresh_info;
  char header[kFileHeaderSize];
  encode_file_header(header, key_length, level);
  if (files.info(h, fresh_info) != 0 || files.pwrite(h, header, sizeof header, 0) != 0)
    return status::io_error;

  // Entries go into a new arena; each run of them that lies contiguous in it
  // is written with one call.
  RecordArena fresh;
  std::vector<const char*> entries;
  entries.reserve(index.size());
  std::uint64_t offset = kFileHeaderSize;
  const char* run = nullptr;
  std::size_t run_len = 0;
  bool ok = true;
  auto flush = [&] {
    if (run_len == 0) return;
    if (files.pwrite(h, run, run_len, offset) != 0) ok = false;
    offset += run_len;
    run_len = 0;
  };
  index.for_each([&](const char* e) {
    if (!ok) return;
    std::size_t n = entry_length(e);
    char* out = fresh.allocate(kEntryHeaderSize + n);
    encode_entry(out, kPut, entry_payload(e), n);
    if (run + run_len != out) {
      flush();
      run = out;
    }
    run_len += kEntryHeaderSize + n;
    entries.push_back(out);
  });
  flush();
  if (!ok) return status::io_error;
  switch (aside.publish_over(held, synced)) {
    case AsideFile::Outcome::failed: return status::io_error;
    case AsideFile::Outcome::not_held:
      // Someone gave the name to another file: it stays as it is, and
      // nothing more is written to ours, which nobody opens under the name.
      replaced = true;
      return status::file_replaced;
    case AsideFile::Outcome::dir_unsynced: broken = true; break;
    case AsideFile::Outcome::published: break;
  }
  // From here on the name holds the new file.
  files.close(handle);
  handle = aside.release();
  held = fresh_info;
  log_end = file_size = disk_end = offset;
  pending_len = 0;  // the new file holds every record
  live_bytes = offset - kFileHeaderSize;
  arena.swap(fresh);
  std::size_t i = 0;
  index.repoint([&] { return entries[i++]; });
  return status::success;
}

}  // namespace gm
