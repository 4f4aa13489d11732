#pragma once
// The state of one open keyed file, shared by the files that implement
// opening, the record operations, appending to the log and compaction.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "keyed_file/aside_file.h"
#include "keyed_file/file_layer.h"
#include "keyed_file/file_status.h"
#include "keyed_file/keyed_file.h"
#include "keyed_file/log_format.h"
#include "keyed_file/noting_file_layer.h"
#include "keyed_file/record_arena.h"
#include "keyed_file/record_index.h"
#include "keyed_file/staged_batch.h"

namespace gm {

struct KeyedFile::Impl {
  Impl(FileLayer& files_, Durability durability_, std::string_view path_, std::size_t key_length_,
       bool writable_);
  ~Impl();

  // Opening (keyed_file_open.cpp).
  FileStatus open_existing();
  // For input, without a lock (keyed_file_unlocked.cpp).
  FileStatus open_unlocked();
  FileStatus create_empty();
  // A new file built aside (open_build): created empty under a temporary
  // name of its own, and given the name by publish().
  FileStatus create_build();
  // Over the file `held` (the one a holder has open), or, without it, only
  // where nothing has the name.
  FileStatus publish(const FileInfo* held = nullptr);
  // Creates the temporary of a new file beside `path` and writes its header.
  FileStatus begin_aside(AsideFile& aside);
  // Puts the name the path leads to (every symbolic link followed) in
  // `path`, and the names beside it in `temp_path` and `dir`.
  FileStatus take_name();
  // Opens `path` and locks it, making sure the lock is on the file that
  // still has the name.
  FileStatus open_locked(OpenMode mode, LockKind kind, FileInfo& info);
  // Under the file's lock: removes the temporaries of the file that a
  // writer killed while it wrote them left behind.
  void remove_leftovers();
  void remove_stale_temporary();
  void drop_handle();
  // Whether the file has a name besides `path` (a hard link): compaction
  // would leave the other name with the old file.
  bool has_other_names();

  // Appends one entry to the log and, on a synced file, syncs it and makes
  // sure that the name still leads to the file. On failure the file is put
  // back as it was (or marked broken when that fails too).
  FileStatus append(const char* entry, std::size_t n);
  // Takes a failed append back out: the file's old length, and zeros where
  // zeros were, made durable, so that nothing of it can come back after a
  // power cut. Returns `failure`; when the file cannot be put back it is
  // broken, and an entry that was `written` whole may then be on the disk
  // ("98").
  FileStatus put_back(std::uint64_t old_size, std::uint64_t end, FileStatus failure, bool written);
  // "00" while the name leads to the file we hold; otherwise the file stops
  // taking changes.
  FileStatus check_name();
  // "00", or why the file takes no more changes.
  FileStatus refusal() const;
  // A scratch file's entries are gathered in memory and written a buffer at
  // a time, into disk space reserved ahead, so that a full disk is still
  // met by the write that needs the room.
  FileStatus append_buffered(const char* entry, std::size_t n);
  // Writes the gathered entries; a failure marks the file broken, as
  // acknowledged records may then be missing from the disk.
  FileStatus flush_pending();
  // "00", or "99" when compaction found the name given to another file.
  FileStatus maybe_compact();
  // "00" compacted, "99" the name leads to another file, else not compacted.
  FileStatus compact();
  // Rewrites the file header with another format level (keyed_file_level.cpp).
  FileStatus write_level(std::uint16_t new_level);

  // Batches (keyed_file_batch.cpp). stage() answers a change of the open
  // batch as it would be answered one by one, and keeps it; commit() appends
  // the staged changes as one group and applies them.
  FileStatus stage(log_format::EntryType type, std::string_view payload);
  FileStatus commit(StagedBatch& b);

  std::size_t entry_size(const char* entry) const;
  std::string_view key_of(const char* entry) const;

  // Every call goes through `noted`, which keeps the first failure of the
  // operation under way for last_error().
  NotingFileLayer noted;
  FileLayer& files;
  const Durability durability;
  std::string path;       // the real file's name, links followed
  std::string temp_path;  // temporaries are this name with a unique suffix
  std::string dir;
  const std::size_t key_length;
  const bool writable;
  bool follow_links = true;  // false: a link under the name is refused
  // The header's format level; a file above readable_level is refused.
  std::uint16_t level = log_format::kVersion;
  std::uint16_t readable_level = log_format::kHighestLevel;
  int handle = -1;
  FileInfo held;  // the open file's device and inode
  // While an open_build file is not yet published: its temporary.
  std::unique_ptr<AsideFile> building;

  std::uint64_t log_end = 0;    // end of the last entry
  std::uint64_t file_size = 0;  // with the zeros written ahead of the log
  std::uint64_t live_bytes = 0; // log bytes of the entries of live records
  bool torn_tail = false;       // the open found a last write that did not finish
  std::uint64_t compaction_floor = 0;
  // The disk's state is unknown, so every later change is refused ("98"). Set
  // when a failed append (its write or its sync) cannot be undone (the
  // truncation, the restoring of zeros or the sync after them fails), when
  // the name cannot be checked after a sync, when a failed reservation of a
  // scratch file's space cannot be taken back, when writing a scratch file's
  // buffered entries fails, and when the directory sync after compaction's
  // exchange fails. (A scratch file's group too large for its buffer is
  // written at once; that write failing sets it too.)
  bool broken = false;
  FileError broken_by;          // the failure that set broken
  // The name leads to another file than the one held (someone renamed or
  // restored a file onto it): every later change is refused ("99"), and
  // nothing more is written to either file.
  bool replaced = false;

  // Scratch files: entries behind disk_end wait in `pending`.
  static constexpr std::size_t kPendingCapacity = 128 * 1024;
  std::unique_ptr<char[]> pending;
  std::size_t pending_len = 0;
  std::uint64_t disk_end = 0;   // end of the entries written to the file

  RecordArena arena;
  RecordIndex index;
  std::optional<StagedBatch> batch;  // while a batch is open

  // The read-next position: the record read next is the first one at or
  // after (or after) pos_key, unless end of file is stuck.
  enum class Pos { at_or_after, after, end_of_file };
  Pos pos = Pos::at_or_after;
  std::string pos_key;
  // Where that record is in the index, while the index has not changed.
  RecordIndex::Cursor cursor;
  std::uint64_t cursor_version = ~std::uint64_t{0};
};

// Open errors to statuses.
FileStatus status_for_open_error(int error);
// A write that failed for want of room: "24" rather than "9x".
bool is_no_room(int error);
// A new file that could not be given its name: "92" when another opener
// gave the name to a file meanwhile.
FileStatus publish_status(int error);

}  // namespace gm
