#include "platform/file_printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "platform/cp437.h"
#include "platform/fd_io.h"

namespace gm {

FilePrinter::FilePrinter(std::string path) : path_(std::move(path)) {}

FilePrinter::~FilePrinter() { close(); }

bool FilePrinter::open() {
  close();
  // Non-blocking, so that a FIFO with no reader under the name is a printer
  // that cannot be opened (ENXIO) rather than an open that never returns.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd_ < 0) return false;
  // Once open it is written like any file: waiting for a slow reader.
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

void FilePrinter::close() {
  if (fd_ < 0) return;
  flush();
  ::close(fd_);
  fd_ = -1;
}

void FilePrinter::print_after_advancing(int advance, std::string_view line) {
  if (fd_ < 0) return;
  if (advance > 1) pending_.append(static_cast<std::size_t>(advance - 1), '\n');
  put_line(line);
}

void FilePrinter::print_at_new_page(std::string_view line) {
  if (fd_ < 0) return;
  pending_.push_back('\f');
  put_line(line);
}

void FilePrinter::put_line(std::string_view line) {
  // Report lines are mostly blanks at the end: skip them eight at a time.
  static constexpr char eight_blanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::size_t n = line.size();
  while (n >= 8 && std::memcmp(line.data() + n - 8, eight_blanks, 8) == 0) n -= 8;
  while (n > 0 && line[n - 1] == ' ') --n;
  // The print file is UTF-8, like any text file on Linux.
  append_cp437_as_utf8(pending_, line.substr(0, n));
  pending_.push_back('\n');
  if (pending_.size() >= flush_threshold) flush();
}

void FilePrinter::flush() {
  // A printer that fails is the device's concern: the report goes on, and
  // what could not be written is dropped.
  if (!pending_.empty()) (void)write_all(fd_, pending_);
  pending_.clear();
}

}  // namespace gm
