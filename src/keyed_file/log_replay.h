#pragma once
// Works out a log's live records at open from its entries (puts, replaces
// and deletes, in log order): each key's entries are played in turn, and
// the live records come out in key order for the index.
#include <cstddef>
#include <cstdint>

#include "keyed_file/record_index.h"

namespace gm {

class LogReplay {
 public:
  using Slot = RecordIndex::Slot;

  explicit LogReplay(std::size_t key_length);
  ~LogReplay();
  LogReplay(const LogReplay&) = delete;
  LogReplay& operator=(const LogReplay&) = delete;

  // About how many entries the log holds, so that the slots are not moved
  // about as they come.
  void expect(std::size_t entries);
  // Room for up to n slots behind those taken (n is cut to what the room
  // holds without moving the slots, at least one); the caller writes the
  // slots of the next entries there (prefix and entry) and hands them over
  // with take().
  Slot* room(std::size_t& n);
  // The slot of an entry with this key prefix (RecordIndex::prefix_of),
  // type and size, to be written into room().
  Slot slot(const char* entry, std::uint64_t prefix, char type, std::size_t size) const {
    return {tag_bits_ == 0 ? prefix
                           : prefix | static_cast<std::uint64_t>(type) | (tag_bits_ >= 16 ? std::uint64_t{size} << 2 : 0),
            entry};
  }
  // Takes the first n slots written into room(): entries that checked out.
  void take(std::size_t n);

  // Plays the entries. False when one contradicts those before it (a put of
  // a key present, a replace or delete of one absent).
  bool finish();
  // After finish(): the live records in key order, and the log bytes of
  // their entries.
  const Slot* live() const { return live_; }
  std::size_t live_count() const { return live_count_; }
  std::uint64_t live_bytes() const { return live_bytes_; }

 private:
  bool less(const Slot& a, const Slot& b) const;
  bool same_key(const Slot& a, const Slot& b) const;
  char type_of(const Slot& s) const;
  std::size_t size_of(const Slot& s) const;
  void grow(std::size_t at_least);

  std::size_t key_length_;
  // A key shorter than eight bytes leaves the low bits of its prefix free: a
  // slot keeps its entry's type there and, where there is room, the entry's
  // size, so that entries lying all over memory need not be looked at again
  // while they are played.
  unsigned tag_bits_;
  std::uint64_t key_bits_;  // the bits of a prefix that are its key's
  Slot* slots_ = nullptr;  // every entry's, in log order
  std::size_t capacity_ = 0;
  std::size_t count_ = 0;
  // A leading run of puts in rising key order (a compacted file, or keys
  // handed out in order) is taken as it is; only the entries behind it are
  // sorted.
  std::size_t run_ = 0;
  bool in_run_ = true;
  bool tail_puts_only_ = true;  // no replace or delete behind the run
  std::uint64_t stored_bytes_ = 0;  // of the puts and replaces
  const Slot* live_ = nullptr;
  std::size_t live_count_ = 0;
  std::uint64_t live_bytes_ = 0;
};

}  // namespace gm
