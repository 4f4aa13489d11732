#pragma once
// The content lines of an iCalendar file as exporters write them: lines
// ended by CRLF or by LF alone, and a long line folded into several, each
// continuation starting with one blank or tab. A fold may fall inside a
// UTF-8 character; the bytes are joined before anything reads them as text.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace gm::tool {

// Where the file's bytes come from: up to n bytes into buffer, and how many
// came; 0 at the end.
using ByteSource = std::function<std::size_t(char* buffer, std::size_t n)>;

struct ContentLine {
  std::string_view text;  // unfolded, without its line end
  long number = 0;        // the line of the file it starts on, from 1
};

class UnfoldedLines {
 public:
  // Reads the file in pieces into a buffer of its own, so a file of any
  // size takes little memory; a line is unfolded where it lies in it.
  explicit UnfoldedLines(ByteSource source, std::size_t piece = 64 * 1024);

  // The next content line that is not empty; false at the end. Its text
  // stays valid until the next call, or while the lines are held.
  bool next(ContentLine& line);

  // The lines given out from now on stay valid until release(): an event's
  // lines, while it is read.
  void hold();
  void release();

 private:
  // The next stretch of whole lines in the buffer, none of them continued
  // beyond it; false at the end of the file.
  bool refill();

  ByteSource source_;
  std::vector<char> buffer_;
  // Buffers that held lines given out while they were held.
  std::vector<std::vector<char>> retired_;
  std::vector<char> spare_;
  std::size_t at_ = 0;     // the read position in the stretch
  std::size_t end_ = 0;    // where the stretch ends
  std::size_t after_ = 0;  // bytes read beyond it, waiting
  bool held_ = false;
  std::size_t held_from_ = 0;  // the first byte kept while held
  bool ended_ = false;     // the source has given all it has
  bool first_ = true;
  long number_ = 0;        // physical lines read so far
};

}  // namespace gm::tool
