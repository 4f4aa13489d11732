#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "keyed_file/file_error.h"
#include "keyed_file/file_layer.h"
#include "keyed_file/file_status.h"

namespace gm {

enum class Durability {
  synced,   // every acknowledged change is on the disk (the memlet file)
  scratch,  // no sync (the work file)
};

// A keyed file of variable-length records (1 to 429 bytes, any bytes) in key
// order. The key is the record's first key_length bytes, compared byte by
// byte. One read-next position is kept per open file.
//
// A change that returns "00" on a synced file is on the disk. A crash at any
// moment leaves a file that opens with every acknowledged change and nothing
// half-written. While open for update the file is locked against other
// openers ("92"); a file that is not one of ours, or is damaged, is refused
// ("93") and never modified. A change is acknowledged only while the name
// still leads to the file that was opened: once it leads to another one,
// every change is refused ("99") and neither file is written again. When a
// failure leaves unknown whether a change reached the disk, that change and
// every later one are refused with "98".
class KeyedFile {
 public:
  static constexpr std::size_t max_record = 429;

  KeyedFile(FileLayer& files, Durability durability);
  ~KeyedFile();
  KeyedFile(const KeyedFile&) = delete;
  KeyedFile& operator=(const KeyedFile&) = delete;

  FileStatus open_io(std::string_view path, std::size_t key_length);
  FileStatus open_output(std::string_view path, std::size_t key_length);
  FileStatus open_input(std::string_view path, std::size_t key_length);
  // For reading beside a holder that may be changing the file, taking no
  // lock at all: the log as it stands, every entry checked, a torn tail
  // (perhaps a write still under way) left out. Nothing is ever written,
  // and the holder is never refused for it. When the holder compacts, the
  // name passes to a new file and this one goes on reading the old one.
  FileStatus open_unlocked_input(std::string_view path, std::size_t key_length);
  // Builds a new file aside: creates it empty, open for update, under a
  // temporary name of its own beside the name (links followed as for
  // open_output), which nobody else opens. publish() makes it durable and
  // gives it the name, never over a file that has the name by then ("92",
  // last_error() EEXIST); after that it is open under its name as after
  // open_output. Closed or destroyed before, nothing of it is left.
  FileStatus open_build(std::string_view path, std::size_t key_length);
  FileStatus publish();
  // The same, but in place of the file that `held` has open for update:
  // only of that file. If the name leads to another file by then, nothing
  // changes ("99"). `held` is left open on the old file, which has no name
  // any more.
  FileStatus publish_over(const KeyedFile& held);
  // Open by open_build and not yet published.
  bool building() const;
  FileStatus close();
  bool is_open() const;

  // Read by key; on "00" record holds exactly the stored bytes.
  FileStatus read(std::string_view key, std::string& record);
  FileStatus start_not_less(std::string_view key);
  FileStatus start_greater(std::string_view key);
  FileStatus read_next(std::string& record);
  FileStatus write(std::string_view record);
  FileStatus remove(std::string_view key);
  // Delete and write again under the same key as one commit: when it fails,
  // the old record is still in the file. "23" when there is no old record.
  FileStatus replace(std::string_view record);

  // Grouped changes. Between begin_batch() and commit_batch(), write(), remove() and replace() answer exactly
  // as they would one by one (their statuses take the earlier changes of the batch into account: a key removed
  // in the batch reads as absent for a later remove/replace, a key written in it as present), but they only
  // stage the change; reads (read, start_*, read_next) still see the file as it was before the batch.
  // commit_batch() appends the staged changes as one group and syncs once (on a synced file): after a crash the
  // file holds all of them or none. When it fails, none is applied (memory and file as before the batch) and
  // its status is the failure's ("24" no room, "9x" otherwise). An empty batch commits as "00" and writes nothing.
  // abandon_batch() drops the staged changes. Closing the file with a batch open abandons it.
  // After commit_batch(), whatever its status, no batch is open. A group holds
  // at most 32 MiB of log entries (a record takes 8 bytes more than itself, a
  // key removed 8 more than the key); a larger one fails with "24".
  FileStatus begin_batch();     // "00"; "96" when not open for update or a batch is already open
  FileStatus commit_batch();    // "96" when no batch is open
  void abandon_batch();
  bool in_batch() const;

  // The open file's log: the file's size, where its last whole entry ends,
  // the bytes of the live records' entries and of the dead ones (replaced
  // or deleted since), and whether the open found behind them a last write
  // that did not finish (which an open for update cuts off). A refused
  // open tells where the damage starts in last_error().offset.
  struct LogSummary {
    std::uint64_t file_size = 0;
    std::uint64_t log_end = 0;
    std::uint64_t live_bytes = 0;
    std::uint64_t dead_bytes = 0;
    bool torn_tail = false;
  };
  LogSummary log_summary() const;

  // How many records the open file holds.
  std::size_t record_count() const;
  // Bytes of memory the open file holds: its records with their log
  // framing, and the index.
  std::size_t memory_bytes() const;
  // The log is compacted once dead entries outweigh live ones and it has
  // grown past this many bytes. Takes effect at the next open.
  void set_compaction_floor(std::uint64_t bytes) { compaction_floor_ = bytes; }
  // With false, open for update refuses a symbolic link under the name
  // ("94") instead of opening or emptying what it points to, and
  // open_output does not empty a file that has other names (hard links)
  // too ("94"). Takes effect at the next open.
  void set_follow_links(bool follow) { follow_links_ = follow; }

  // Format levels. A file is created at level 1, which every build reads,
  // and stays there unless its user sets another: level 2 is the same
  // format, but builds that know only level 1 refuse it ("93") and leave it
  // as it is, so a user whose data an earlier build would misread sets it.
  // The level is the file header's version; compaction keeps it.
  static constexpr std::uint16_t first_level = 1;
  static constexpr std::uint16_t highest_level = 2;
  // The open file's level; 0 when no file is open.
  std::uint16_t format_level() const;
  // Rewrites the header of a file open for update with the level (1 to
  // highest_level), one write of 16 bytes, synced on a synced file: "00";
  // "97" for a level this build does not know; "96" when the file is not
  // open for update or a batch is open; "95" or "98" when it cannot be
  // written (as a change that fails).
  FileStatus set_format_level(std::uint16_t level);
  // The highest level this user of the file reads (by default all):
  // opening a file above it is refused "93" and changes nothing, as in a
  // build that knows no higher level. Takes effect at the next open.
  void set_readable_level(std::uint16_t level) { readable_level_ = level; }

  // Why the last operation that failed did so: an open, a change or a close
  // with a "24" or "9x" status (the answers "10", "22" and "23" are no
  // failure and leave it as it is). Kept until the next failure; cleared by
  // an open that succeeds.
  const FileError& last_error() const { return last_error_; }

 private:
  // The open file's state (keyed_file_impl.h).
  struct Impl;
  enum class Opening { existing, create, build, unlocked };

  FileStatus open_with(std::string_view path, std::size_t key_length, bool writable, Opening how);
  // "00", or why no change can be made now.
  FileStatus check_change();
  // Keeps the reason for a failed status in last_error_; passes it on.
  FileStatus finish(FileStatus s);
  FileStatus start(std::string_view key, bool strictly_greater);

  FileLayer& files_;
  Durability durability_;
  std::uint64_t compaction_floor_ = 64 * 1024;
  bool follow_links_ = true;
  std::uint16_t readable_level_ = highest_level;
  std::unique_ptr<Impl> impl_;
  FileError last_error_;
};

}  // namespace gm
