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
  // Room for n slots behind those taken; the caller writes the slots of the
  // next entries there (prefix and entry) and hands them over with take().
  Slot* room(std::size_t n);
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
  void grow(std::size_t at_least);

  std::size_t key_length_;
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
