// Grouped changes: staged in memory, then appended as one group (a header
// carrying the members' length and CRC, then the members) with one write and
// one sync, so that a crash leaves all of them or none.
#include <cstring>

#include "keyed_file/keyed_file_impl.h"
#include "keyed_file/log_format.h"

namespace gm {

using namespace log_format;

FileStatus KeyedFile::begin_batch() {
  if (!impl_ || !impl_->writable || impl_->batch) return finish(status::not_open);
  impl_->batch.emplace();
  return status::success;
}

bool KeyedFile::in_batch() const { return impl_ && impl_->batch; }

void KeyedFile::abandon_batch() {
  if (impl_) impl_->batch.reset();
}

FileStatus KeyedFile::commit_batch() {
  if (!impl_ || !impl_->batch) return finish(status::not_open);
  StagedBatch b = std::move(*impl_->batch);
  impl_->batch.reset();
  return finish(impl_->commit(b));
}

FileStatus KeyedFile::Impl::stage(EntryType type, std::string_view payload) {
  StagedBatch& b = *batch;
  // A key the batch has not touched yet is as the file holds it (the index
  // does not change while a batch is open).
  auto [it, fresh] = b.present.try_emplace(std::string(payload.substr(0, key_length)));
  if (fresh) {
    RecordIndex::Cursor at;
    it->second = index.find(it->first, at);
  }
  if (type == kPut && it->second) return status::duplicate_key;
  if (type != kPut && !it->second) return status::not_found;
  const std::size_t at = b.entries.size();
  b.entries.resize(at + kEntryHeaderSize + payload.size());
  encode_entry(b.entries.data() + at, type, payload.data(), payload.size(), kMember);
  ++b.count;
  it->second = type != kDelete;
  return status::success;
}

FileStatus KeyedFile::Impl::commit(StagedBatch& b) {
  if (b.count == 0) return status::success;
  if (FileStatus s = refusal(); !s.ok()) return s;
  if (b.entries.size() > kMaxGroupBytes) return status::no_room;
  // One change needs no group: an entry on its own commits whole or not at all.
  const std::size_t head = b.count > 1 ? kGroupHeaderSize : 0;
  const std::size_t n = head + b.entries.size();
  char* out = arena.allocate(n);
  std::memcpy(out + head, b.entries.data(), b.entries.size());
  if (head)
    encode_group_header(out, out + head, b.entries.size());
  else
    set_member(out, false);
  if (FileStatus s = append(out, n); !s.ok()) {
    arena.give_back(out);
    return s;
  }
  // The entries stay in the arena; the index points at the live ones.
  for (const char* e = out + head; e < out + n; e += entry_size(e)) {
    const std::string_view key = key_of(e);
    RecordIndex::Cursor at;
    switch (static_cast<unsigned char>(e[6])) {
      case kPut:
        index.insert(index.lower_bound(key), e);
        live_bytes += entry_size(e);
        break;
      case kReplace:
        index.find(key, at);
        live_bytes = live_bytes - entry_size(index.entry(at)) + entry_size(e);
        index.set(at, e);
        break;
      default:
        index.find(key, at);
        live_bytes -= entry_size(index.entry(at));
        index.erase(at);
    }
  }
  return maybe_compact();
}

}  // namespace gm
