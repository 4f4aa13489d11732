#include "ui/text_line_reader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "platform/cp437.h"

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

bool TextLineReader::fill(std::size_t n) {
  if (fd_ < 0) return false;
  if (pos_ > 0) {
    std::memmove(buffer_, buffer_ + pos_, len_ - pos_);
    len_ -= pos_;
    pos_ = 0;
  }
  while (len_ < n) {
    const ssize_t got = ::read(fd_, buffer_ + len_, sizeof buffer_ - len_);
    if (got > 0) {
      len_ += static_cast<std::size_t>(got);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return false;  // end of file, or a read error: both end the text
  }
  return true;
}

int TextLineReader::peek() {
  if (pos_ == len_ && !fill(1)) return end_mark;
  return static_cast<unsigned char>(buffer_[pos_]);
}

char TextLineReader::get_character() {
  // A UTF-8 character is at most four bytes.
  if (len_ - pos_ < 4) (void)fill(4);
  char c = 0;
  pos_ += read_utf8_as_cp437(std::string_view(buffer_ + pos_, len_ - pos_), c);
  return c;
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
      if (c >= 0x80) {
        --pos_;  // the character starts at this byte
        c = static_cast<unsigned char>(get_character());
      }
      if (column < width) line[column] = static_cast<char>(c);
      ++column;
    }
    if (column > width) column = width;  // the rest of a long line is dropped
  }
  return true;
}

}  // namespace gm
