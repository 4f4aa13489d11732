#pragma once
// Reads a DOS-style text file line by line as fixed-width records: a line
// ends at CR (CR LF counts once) or at a bare LF, a tab moves to the next
// multiple of 8, characters past the width are dropped and a code 26 ends
// the file. The file is UTF-8 (plain ASCII included); its characters come
// out as code page 437 bytes, the width counted in them, and a byte that is
// not UTF-8 is taken as code page 437 (read_utf8_as_cp437). The file is read
// in small chunks, so a huge line or a file without any line end costs no
// more memory than one record.
#include <cstddef>
#include <string>

namespace gm {

class TextLineReader {
 public:
  TextLineReader() = default;
  ~TextLineReader();
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  // Opens a regular file for reading. A directory, a device or a pipe of
  // that name counts as a file that cannot be opened.
  bool open(const std::string& path);
  void close();
  bool is_open() const { return fd_ >= 0; }

  // The next line, space-filled to width. False at the end of the file.
  bool next_line(std::string& line, std::size_t width);

 private:
  static constexpr int end_mark = -1;
  int get();
  int peek();
  // The next character, whose first byte (128 or above) is at pos_.
  char get_character();
  // Reads on until at least n bytes are held from pos_, or the file ends.
  bool fill(std::size_t n);

  int fd_ = -1;
  bool ended_ = false;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  char buffer_[4096];
};

}  // namespace gm
