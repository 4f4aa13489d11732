#include "ui/text_line_reader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gm {
namespace {
constexpr int kCtrlZ = 26;
}  // namespace

TextLineReader::~TextLineReader() { close(); }

bool TextLineReader::open(const std::string& path) {
  close();
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  // Non-blocking, so a FIFO of that name cannot hang the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  ended_ = false;
  pos_ = len_ = 0;
  return true;
}

void TextLineReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ended_ = true;
  pos_ = len_ = 0;
}

bool TextLineReader::fill() {
  if (fd_ < 0) return false;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
    if (n > 0) {
      pos_ = 0;
      len_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    return false;  // end of file, or a read error: both end the text
  }
}

int TextLineReader::peek() {
  if (pos_ == len_ && !fill()) return end_mark;
  return static_cast<unsigned char>(buffer_[pos_]);
}

int TextLineReader::get() {
  const int c = peek();
  if (c != end_mark) ++pos_;
  return c;
}

bool TextLineReader::next_line(std::string& line, std::size_t width) {
  if (ended_) return false;
  int c = get();
  if (c == end_mark || c == kCtrlZ) {
    ended_ = true;
    return false;
  }
  line.assign(width, ' ');
  std::size_t column = 0;
  for (;; c = get()) {
    if (c == end_mark || c == kCtrlZ) {
      ended_ = true;
      break;
    }
    if (c == '\r') {
      if (peek() == '\n') get();
      break;
    }
    // Files written on Linux end their lines with LF alone.
    if (c == '\n') break;
    if (c == '\t') {
      column = (column / 8 + 1) * 8;
    } else {
      if (column < width) line[column] = static_cast<char>(c);
      ++column;
    }
    if (column > width) column = width;  // the rest of a long line is dropped
  }
  return true;
}

}  // namespace gm
