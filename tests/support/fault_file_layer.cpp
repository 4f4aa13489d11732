/*
 * Passes file calls on to the real layer while keeping a model of what would survive a power cut.
 * Calls that change the disk ask dies() first, the others test crashed_; then injected() may run
 * hooks or return an error, and only after that is the real call made. Successful writes and size
 * changes collect in unsynced_ by inode until sync() takes a snapshot of the file, while
 * sync_dir() records which inode each name leads to. restore() rebuilds the files from those two
 * durable maps, so a name and its contents survive independently.
 */
#include "support/fault_file_layer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <random>

namespace gm::test {

void FaultFileLayer::fail(FileCall call, int n, int error, bool forever, std::size_t partial) {
  rules_.push_back({call, n, error, forever, partial});
}

void FaultFileLayer::crash_at(int n, std::size_t partial_bytes) {
  crash_countdown_ = n;
  crash_partial_ = partial_bytes;
}

void FaultFileLayer::before(FileCall call, int n, std::function<void()> action) {
  hooks_.push_back({false, call, n, std::move(action)});
}

void FaultFileLayer::before_call(int n, std::function<void()> action) {
  hooks_.push_back({true, FileCall::open, n, std::move(action)});
}

// Counts the call before running hooks, and hooks run even when a rule then fails the call. The
// first rule that applies returns at once, so rules after it don't count down on that call: with
// pwrite rules added for n = 1 and then n = 2, the first fails call 1, and the second counts only
// calls 2 and 3 and fails call 3.
int FaultFileLayer::injected(FileCall call, std::size_t* partial) {
  ++calls_by_kind_[call];
  ++calls_;
  for (Hook& h : hooks_)
    if ((h.any_call || h.call == call) && h.countdown > 0 && --h.countdown == 0) h.action();
  for (Rule& r : rules_) {
    if (r.call != call) continue;
    if (r.fired && r.forever) return r.error;
    if (r.fired) continue;
    if (--r.countdown == 0) {
      r.fired = true;
      if (partial) *partial = r.partial_bytes;
      return r.error;
    }
  }
  return 0;
}

// Once crashed, this returns before touching partial, so only the fatal pwrite leaves bytes behind
// and later ones write nothing. The fatal call counts as a changing call but never reaches
// injected(), so no hook or rule sees it.
bool FaultFileLayer::dies(std::size_t* partial) {
  if (crashed_) return true;
  ++changing_calls_;
  if (crash_countdown_ > 0 && --crash_countdown_ == 0) {
    crashed_ = true;
    if (partial) *partial = crash_partial_;
    return true;
  }
  return false;
}

unsigned long FaultFileLayer::inode_of(int handle) const {
  struct stat st {};
  ::fstat(handle, &st);
  return static_cast<unsigned long>(st.st_ino);
}

// Reads by offset, so the handle's file position stays where it was. A read error ends the loop
// just as end of file does.
std::string FaultFileLayer::contents(int fd) const {
  std::string out;
  char buf[65536];
  for (off_t off = 0;;) {
    ssize_t r = ::pread(fd, buf, sizeof buf, off);
    if (r <= 0) break;
    out.append(buf, static_cast<std::size_t>(r));
    off += r;
  }
  return out;
}

void FaultFileLayer::note_path(const std::string& path) { paths_.insert(path); }

void FaultFileLayer::note_change(int handle, Change c) {
  unsynced_[inode_of(handle)].push_back(std::move(c));
}

int FaultFileLayer::open(const std::string& path, OpenMode mode, int& handle) {
  if (crashed_) return EIO;
  if (int e = injected(FileCall::open)) return e;
  // Runs before the stat below, so a file planted by the action counts as one that already
  // existed.
  if (before_open_) before_open_(path);
  struct stat st {};
  const bool existed = ::stat(path.c_str(), &st) == 0;
  if (int e = real_.open(path, mode, handle)) return e;
  open_handles_.insert(handle);
  note_path(path);
  unsigned long ino = inode_of(handle);
  // A file first seen here counts as durable as it is; a new one as empty
  // (its inode number may be that of a file removed before).
  if (!existed) {
    // The new name is not entered in durable_names_ here: until sync_dir() runs, a power loss
    // removes the file even if its contents were synced.
    durable_content_[ino].clear();
    unsynced_.erase(ino);
  } else if (!durable_content_.count(ino)) {
    durable_content_[ino] = contents(handle);
    if (!durable_names_.count(path)) durable_names_[path] = ino;
  }
  return 0;
}

int FaultFileLayer::close(int handle) {
  open_handles_.erase(handle);
  // The descriptor is released even after a crash, since it has already left open_handles_ and
  // neither kill() nor restore() would close it.
  if (crashed_) {
    ::close(handle);
    return EIO;
  }
  if (int e = injected(FileCall::close)) {
    real_.close(handle);
    return e;
  }
  return real_.close(handle);
}

int FaultFileLayer::lock(int handle, LockKind kind) {
  if (crashed_) return EIO;
  if (int e = injected(FileCall::lock)) return e;
  return real_.lock(handle, kind);
}

int FaultFileLayer::info(int handle, FileInfo& info) {
  if (crashed_) return EIO;
  if (int e = injected(FileCall::info)) return e;
  return real_.info(handle, info);
}

int FaultFileLayer::path_info(const std::string& path, FileInfo& info) {
  if (crashed_) return EIO;
  if (int e = injected(FileCall::path_info)) return e;
  return real_.path_info(path, info);
}

int FaultFileLayer::resolve(const std::string& path, std::string& real) {
  if (crashed_) return EIO;
  if (int e = injected(FileCall::resolve)) return e;
  return real_.resolve(path, real);
}

int FaultFileLayer::pread(int handle, void* buffer, std::size_t n, std::uint64_t offset,
                          std::size_t& got) {
  if (crashed_) return EIO;
  if (int e = injected(FileCall::pread)) return e;
  return real_.pread(handle, buffer, n, offset, got);
}

int FaultFileLayer::pwrite(int handle, const void* buffer, std::size_t n, std::uint64_t offset) {
  std::size_t partial = 0;
  auto write_part = [&](std::size_t k) {
    // The partial count is capped at the request, and the bytes that land are noted as unsynced,
    // so a short write can itself be lost in a power loss.
    k = std::min(k, n);
    if (k > 0 && real_.pwrite(handle, buffer, k, offset) == 0)
      note_change(handle, {offset, std::string(static_cast<const char*>(buffer), k), false});
  };
  if (dies(&partial)) {
    write_part(partial);
    return EIO;
  }
  if (int e = injected(FileCall::pwrite, &partial)) {
    write_part(partial);
    return e;
  }
  if (int e = real_.pwrite(handle, buffer, n, offset)) return e;
  note_change(handle, {offset, std::string(static_cast<const char*>(buffer), n), false});
  return 0;
}

int FaultFileLayer::sync(int handle) {
  if (dies()) return EIO;
  if (int e = injected(FileCall::sync)) return e;
  if (int e = real_.sync(handle)) return e;
  // The whole file is read back as the new durable state, which makes the changes noted so far
  // obsolete.
  durable_content_[inode_of(handle)] = contents(handle);
  unsynced_.erase(inode_of(handle));
  return 0;
}

int FaultFileLayer::truncate(int handle, std::uint64_t size) {
  if (dies()) return EIO;
  if (int e = injected(FileCall::truncate)) return e;
  if (int e = real_.truncate(handle, size)) return e;
  note_change(handle, {size, {}, true});
  return 0;
}

int FaultFileLayer::reserve(int handle, std::uint64_t offset, std::uint64_t n) {
  if (dies()) return EIO;
  if (int e = injected(FileCall::reserve)) return e;
  FileInfo before;
  real_.info(handle, before);
  if (int e = real_.reserve(handle, offset, n)) return e;
  // Only growth is noted: reserving 100 bytes at offset 0 of a 4096-byte file leaves its size
  // alone, while reserving them at 4096 records a new size of 4196.
  if (offset + n > before.size) note_change(handle, {offset + n, {}, true});
  return 0;
}

int FaultFileLayer::rename(const std::string& from, const std::string& to) {
  if (dies()) return EIO;
  if (int e = injected(FileCall::rename)) return e;
  // Both names are noted so that the next sync_dir() looks at each: the old one is dropped from
  // the durable names and the new one added.
  note_path(from);
  note_path(to);
  return real_.rename(from, to);
}

int FaultFileLayer::rename_new(const std::string& from, const std::string& to) {
  if (dies()) return EIO;
  // Shares its kind with rename(), so rules, hooks and counts for FileCall::rename cover both.
  if (int e = injected(FileCall::rename)) return e;
  note_path(from);
  note_path(to);
  return real_.rename_new(from, to);
}

int FaultFileLayer::exchange(const std::string& a, const std::string& b) {
  if (dies()) return EIO;
  if (int e = injected(FileCall::exchange)) return e;
  note_path(a);
  note_path(b);
  return real_.exchange(a, b);
}

int FaultFileLayer::list_dir(const std::string& dir, std::vector<std::string>& names) {
  if (crashed_) return EIO;
  if (int e = injected(FileCall::list_dir)) return e;
  return real_.list_dir(dir, names);
}

int FaultFileLayer::unlink(const std::string& path) {
  if (dies()) return EIO;
  if (int e = injected(FileCall::unlink)) return e;
  note_path(path);
  return real_.unlink(path);
}

int FaultFileLayer::sync_dir(const std::string& dir) {
  if (dies()) return EIO;
  if (int e = injected(FileCall::sync_dir)) return e;
  if (int e = real_.sync_dir(dir)) return e;
  // Tests keep their files in one directory: every name seen is now durable.
  for (const std::string& p : paths_) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0 && durable_content_.count(st.st_ino))
      durable_names_[p] = static_cast<unsigned long>(st.st_ino);
    else
      durable_names_.erase(p);
  }
  return 0;
}

void FaultFileLayer::kill() {
  for (int h : open_handles_) ::close(h);
  open_handles_.clear();
}

void FaultFileLayer::power_loss() { restore(0, false, 4096); }

void FaultFileLayer::power_loss(std::uint32_t seed, std::size_t page) { restore(seed, true, page); }

void FaultFileLayer::restore(std::uint32_t seed, bool keep_some, std::size_t page) {
  for (int h : open_handles_) ::close(h);
  open_handles_.clear();
  std::mt19937 rng(seed);
  for (const std::string& p : paths_) {
    auto it = durable_names_.find(p);
    ::unlink(p.c_str());
    if (it == durable_names_.end()) continue;
    std::string bytes = durable_content_[it->second];
    if (keep_some) {
      // Each change cut into the pieces that fall in one page; each piece
      // kept or lost, the kept ones landing in any order. How much is kept
      // varies from file to file, from nothing to everything.
      struct Piece {
        // Points into unsynced_, which must stay unchanged until the pieces have been applied.
        const Change* change;
        std::size_t from, to;  // within change->bytes
      };
      std::vector<Piece> pieces;
      for (const Change& c : unsynced_[it->second]) {
        if (c.sets_size) {
          pieces.push_back({&c, 0, 0});
          continue;
        }
        for (std::size_t from = 0; from < c.bytes.size();) {
          // With 4096-byte pages, 200 bytes written at offset 4000 have page_end 4096, giving
          // pieces 0 to 96 and 96 to 200.
          const std::uint64_t page_end = (c.offset + from) / page * page + page;
          const std::size_t to = static_cast<std::size_t>(
              std::min<std::uint64_t>(c.bytes.size(), page_end - c.offset));
          pieces.push_back({&c, from, to});
          from = to;
        }
      }
      // Drawn once per file: 0 keeps no piece, since no remainder is below 0, and 4 keeps them
      // all.
      const unsigned keep_in_4 = rng() % 5;  // 0 to 4 quarters
      std::vector<Piece> kept;
      for (const Piece& pc : pieces)
        if (rng() % 4 < keep_in_4) kept.push_back(pc);
      std::shuffle(kept.begin(), kept.end(), rng);
      for (const Piece& pc : kept) {
        const Change& c = *pc.change;
        if (c.sets_size) {
          // Because the order is shuffled, this may cut off bytes already applied, or add zeros
          // that a later piece overwrites.
          bytes.resize(static_cast<std::size_t>(c.offset), '\0');
          continue;
        }
        const std::size_t at = static_cast<std::size_t>(c.offset) + pc.from;
        // A piece landing past the end fills the gap with zeros, as when the earlier write was
        // lost.
        if (bytes.size() < at + (pc.to - pc.from)) bytes.resize(at + (pc.to - pc.from), '\0');
        bytes.replace(at, pc.to - pc.from, c.bytes, pc.from, pc.to - pc.from);
      }
    }
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  unsynced_.clear();
  crashed_ = false;
  crash_countdown_ = 0;
}

}  // namespace gm::test
