#include "memlet_store/control_file.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "keyed_file/file_path.h"
#include "platform/cp437.h"
#include "records/field.h"

namespace gm {
namespace {

// More than the longest name that can be offered (30 characters of up to
// three bytes each) with its line end: a first line that runs past this is
// too long to offer.
constexpr std::size_t kLookAt = 256;

// The temporaries of a write are GOMEMLET.CTL.NEW plus a suffix of their
// own (unique_suffix: a dot and eight hex digits).
constexpr std::string_view kAside = ".NEW";

bool is_control_byte(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// The line's characters as code page 437 bytes: decoded as UTF-8 when the
// whole line is UTF-8 of code page 437 characters, else its bytes as they
// are. One rule for the whole line, so that the bytes written back give the
// same name again.
std::string as_cp437(std::string_view line) {
  std::string out;
  for (std::size_t at = 0; at < line.size();) {
    char32_t cp = 0;
    std::size_t length = 1;
    const int c = decode_utf8(line.substr(at), cp, length) ? unicode_to_cp437(cp) : 0;
    if (c == 0) return std::string(line);
    out.push_back(static_cast<char>(c));
    at += length;
  }
  return out;
}

enum class Aside { not_made, written, not_durable };

// Written aside, synced, renamed over the old one and the directory synced:
// neither a run that dies half-way nor a power cut leaves the control file
// without a whole name.
Aside write_aside(FileLayer& files, const std::string& target, std::string_view content) {
  std::string aside;
  int h = -1;
  int e = EEXIST;
  // A name of its own each time: what already lies beside the control file
  // under a fixed name (a link, a FIFO, someone's file) is never opened.
  for (int tries = 0; tries < 16 && e == EEXIST; ++tries) {
    aside = target + std::string(kAside) + unique_suffix();
    e = files.open(aside, OpenMode::create_new, h);
  }
  if (e != 0) return Aside::not_made;
  // Locked at once, so that another start takes it for a write going on. One
  // that takes it in the moment before removes it: the rename then fails and
  // the control file is rewritten in place.
  const bool ok = files.lock(h, LockKind::exclusive) == 0 &&
                  files.pwrite(h, content.data(), content.size(), 0) == 0 && files.sync(h) == 0 &&
                  files.rename(aside, target) == 0;
  files.close(h);
  if (!ok) {
    (void)files.unlink(aside);
    return Aside::not_made;
  }
  return files.sync_dir(".") == 0 ? Aside::written : Aside::not_durable;
}

// The control file rewritten where it is, when no file can be made beside
// it: only a regular file with no other name (a hard link may be someone's
// memlet file), never through a link, never waiting on a FIFO.
// It is overwritten from its start and only then cut to its new length, so
// that it holds the old line or the new one throughout: the new line ends
// with its line end, and what is left of the old one behind it is never
// read.
bool rewrite_in_place(FileLayer& files, const std::string& target, std::string_view content) {
  int h = -1;
  int e = files.open(target, OpenMode::read_write_own, h);
  if (e == ENOENT) e = files.open(target, OpenMode::create_new, h);
  if (e != 0) return false;
  FileInfo info;
  std::string old(content.size(), '\0');
  std::size_t got = 0;
  bool ok = files.info(h, info) == 0 && info.regular && info.links == 1 &&
            files.pread(h, old.data(), old.size(), 0, got) == 0;
  if (ok && files.pwrite(h, content.data(), content.size(), 0) != 0) {
    // A write cut short (a full disk) may have left a part of the new line
    // over the old one: the old bytes go back.
    ok = false;
    old.resize(got);
    if (files.pwrite(h, old.data(), old.size(), 0) == 0 && files.truncate(h, info.size) == 0)
      (void)files.sync(h);
  }
  ok = ok && files.sync(h) == 0 && files.truncate(h, content.size()) == 0 && files.sync(h) == 0;
  if (files.close(h) != 0) ok = false;
  return ok;
}

}  // namespace

RememberedName read_control_file(FileLayer& files) {
  RememberedName remembered;
  int h = -1;
  if (files.open(std::string(control_file_name), OpenMode::read_only, h) != 0) return remembered;
  FileInfo info;
  char buffer[kLookAt];
  std::size_t got = 0;
  const bool read = files.info(h, info) == 0 && info.regular && info.links == 1 &&
            files.pread(h, buffer, sizeof buffer, 0, got) == 0;
  files.close(h);
  if (!read) return remembered;
  std::string_view line(buffer, got);
  line = line.substr(0, line.find_first_of("\r\n\x1a"));
  // A line that runs past what was read is far too long.
  const bool cut_off = line.size() == sizeof buffer;
  line = trim_right(line);
  const std::string name = as_cp437(line);
  if (cut_off || std::any_of(line.begin(), line.end(), is_control_byte) || name.size() > Field<30>::width) {
    remembered.unusable = true;
    return remembered;
  }
  remembered.name.assign(name);
  return remembered;
}

bool is_control_file_temporary(std::string_view name) {
  return is_temporary_name(control_file_name, kAside, name);
}

bool write_control_file(FileLayer& files, std::string_view path) {
  // The temporaries that killed writes left: a writer still at work holds
  // its lock and keeps its own.
  remove_left_temporaries(files, ".", control_file_name, kAside);
  std::string content(path);
  content += "\r\n";
  const std::string target(control_file_name);
  switch (write_aside(files, target, content)) {
    case Aside::written: return true;
    case Aside::not_durable: return false;
    case Aside::not_made: break;
  }
  return rewrite_in_place(files, target, content);
}

}  // namespace gm
