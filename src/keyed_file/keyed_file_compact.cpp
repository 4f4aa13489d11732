// Compaction: the live records, in key order, are written to a temporary
// file in the same directory, which is synced and renamed over the log.
#include <vector>

#include "keyed_file/keyed_file_impl.h"
#include "keyed_file/log_format.h"

namespace gm {

bool KeyedFile::Impl::compact() {
  using namespace log_format;
  const bool synced = durability == Durability::synced;
  int h = -1;
  std::string temp;
  if (create_temporary(temp, h) != 0) return false;
  auto abandon = [&] {
    files.unlink(temp);
    files.close(h);
    return false;
  };
  if (files.lock(h, LockKind::exclusive) != 0) return abandon();
  char header[kFileHeaderSize];
  encode_file_header(header, key_length, level);
  if (files.truncate(h, 0) != 0 || files.pwrite(h, header, sizeof header, 0) != 0)
    return abandon();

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
  if (!ok || (synced && files.sync(h) != 0)) return abandon();
  if (files.rename(temp, path) != 0) return abandon();
  // From here on the name holds the new file.
  if (synced && files.sync_dir(dir) != 0) broken = true;
  files.close(handle);
  handle = h;
  log_end = file_size = disk_end = offset;
  pending_len = 0;  // the new file holds every record
  live_bytes = offset - kFileHeaderSize;
  arena.swap(fresh);
  std::size_t i = 0;
  index.repoint([&] { return entries[i++]; });
  return true;
}

}  // namespace gm
