/*
 * Turns a FileError into one line of English. describe() first answers the cases that the
 * operation settles, alone or together with its errno, and returns their full text at once. What
 * remains is put together from two phrases, one for the errno and one for what was being done. The
 * errno phrase comes from a fixed table or, where that has no entry, from the system. Nothing is
 * kept between calls.
 */
#include "keyed_file/file_error.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace gm {
namespace {

// The words for the errors a user can do something about; others take the
// system's own text.
const char* plain_words(int error) {
  // A null result makes describe() ask system_words() instead, so an errno without a line here
  // still gets a message.
  switch (error) {
    case ENOENT: return "no such file or directory";
    case EACCES:
    case EPERM: return "permission denied";
    case EROFS: return "the file system is read-only";
    case ENOSPC: return "no space left on device";
    case EDQUOT: return "disk quota exceeded";
    case EFBIG: return "file too large";
    case EIO: return "input/output error";
    case EISDIR: return "is a directory";
    case ENOTDIR: return "a part of the path is not a directory";
    case ELOOP: return "too many levels of symbolic links";
    case ENAMETOOLONG: return "file name too long";
    case EEXIST: return "the file exists";
    case ENOMEM: return "out of memory";
    case EMFILE:
    case ENFILE: return "too many open files";
    default: return nullptr;
  }
}

std::string system_words(int error) {
  char buffer[128];
  // The GNU strerror_r returns its text, the POSIX one fills the buffer.
  auto text = [&](auto r) -> std::string {
    // The branch is chosen by the type strerror_r returns. The lambda has to stay generic: in an
    // ordinary function both branches must compile, and an int cannot be returned as a string.
    if constexpr (std::is_same_v<decltype(r), char*>) return r;
    else return r == 0 ? buffer : "error " + std::to_string(error);
  };
  std::string s = text(strerror_r(error, buffer, sizeof buffer));
  // The text is lowered to match plain_words(): "Invalid argument" becomes "invalid argument". Two
  // capitals at the start are taken for an abbreviation and stay.
  if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z' && !(s.size() > 1 && s[1] >= 'A' && s[1] <= 'Z'))
    s[0] = static_cast<char>(s[0] - 'A' + 'a');
  return s;
}

// What was being done, for the calls that fail on a file already open.
const char* while_doing(FileOperation operation) {
  // Each phrase begins with a space because describe() appends it directly to the errno's words.
  // Operations without a phrase add nothing.
  switch (operation) {
    case FileOperation::read: return " while reading the file";
    case FileOperation::write: return " while writing the file";
    case FileOperation::sync: return " while syncing the file";
    case FileOperation::truncate: return " while truncating the file";
    case FileOperation::reserve: return " while reserving disk space";
    case FileOperation::rename: return " while renaming the file";
    case FileOperation::remove: return " while removing a file";
    case FileOperation::close: return " while closing the file";
    case FileOperation::stat: return " while examining the file";
    default: return "";
  }
}

}  // namespace

std::string_view operation_name(FileOperation operation) {
  // There is no default, so a compiler that checks enum switches can point out a new enumerator
  // without a word. The return below serves values outside the enumeration.
  switch (operation) {
    case FileOperation::none: return "";
    case FileOperation::open: return "open";
    case FileOperation::lock: return "lock";
    case FileOperation::stat: return "stat";
    case FileOperation::read: return "read";
    case FileOperation::write: return "write";
    case FileOperation::sync: return "sync";
    case FileOperation::truncate: return "truncate";
    case FileOperation::reserve: return "reserve";
    case FileOperation::rename: return "rename";
    case FileOperation::remove: return "remove";
    case FileOperation::list: return "list";
    case FileOperation::close: return "close";
    case FileOperation::check: return "check";
    case FileOperation::type: return "type";
    case FileOperation::use: return "use";
    case FileOperation::links: return "links";
    case FileOperation::moving: return "moving";
    case FileOperation::replaced: return "replaced";
  }
  return "";
}

std::string describe(const FileError& e) {
  if (e.operation == FileOperation::check) {
    std::string s = "not a keyed file of this kind, or damaged";
    // Offset 0 counts as no known position and is not printed.
    if (e.offset > 0) s += " (at byte " + std::to_string(e.offset) + ")";
    return s;
  }
  if (e.operation == FileOperation::type) return "not a regular file";
  if (e.operation == FileOperation::moving) return "kept being replaced by another file while it was opened";
  if (e.operation == FileOperation::links) return "the file has other names (hard links)";
  if (e.operation == FileOperation::replaced) return "the name now leads to another file (replaced by another program)";
  if (e.operation == FileOperation::use) {
    // KeyedFile sets EINVAL along with bad_record and EBADF along with not_open; this test tells
    // the two apart.
    return e.error == EINVAL ? "record or key length out of range" : "the file is not open for this";
  }
  // Only a conflicting lock is worded here; another errno from locking goes on to the general
  // wording. POSIX allows the two constants to differ, so both are tested.
  if (e.operation == FileOperation::lock && (e.error == EWOULDBLOCK || e.error == EAGAIN)) {
    std::string s = "locked by another opener";
    if (e.lock_holder > 0) s += " (process " + std::to_string(e.lock_holder) + ")";
    return s;
  }
  if (e.operation == FileOperation::none && e.error == 0) return "no error";
  const char* words = plain_words(e.error);
  // Zero is tested first because the system's text for errno 0 speaks of success. A write failing
  // with ENOSPC gives "no space left on device while writing the file"; with errno 0 it gives
  // "failed while writing the file".
  std::string s = e.error == 0 ? std::string("failed") : words ? std::string(words) : system_words(e.error);
  return s + while_doing(e.operation);
}

}  // namespace gm
