#pragma once
// The content lines of an iCalendar file as exporters write them: lines
// ended by CRLF or by LF alone, and a long line folded into several, each
// continuation starting with one blank or tab. A fold may fall inside a
// UTF-8 character; the bytes are joined before anything reads them as text.
#include <string_view>

#include "tool/record_store.h"

namespace gm::tool {

struct ContentLine {
  std::string_view text;  // unfolded, without its line end
  long number = 0;        // the line of the file it starts on, from 1
};

class UnfoldedLines {
 public:
  // The reader keeps views into file, which must outlive it.
  explicit UnfoldedLines(std::string_view file);

  // The next content line that is not empty; false at the end. A line
  // given out stays valid as long as the reader.
  bool next(ContentLine& line);

 private:
  // The physical line at the read position, without its line end.
  std::string_view physical_line();

  std::string_view file_;
  std::size_t at_ = 0;
  long number_ = 0;  // physical lines read so far
  RecordStore joined_;
};

}  // namespace gm::tool
