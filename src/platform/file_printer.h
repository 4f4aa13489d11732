#pragma once
// The printer device PRN as a print file in the current directory. Each
// open appends, so one printout never wipes an earlier one. A new page is a
// form feed; advancing n lines is n - 1 empty lines before the line; every
// line ends with a line feed and loses its trailing blanks. The text is
// written in UTF-8, each code page 437 byte as its glyph.
#include <string>
#include <string_view>

#include "platform/printer.h"

namespace gm {

inline constexpr std::string_view printer_file_name = "PRN";

class FilePrinter : public Printer {
 public:
  explicit FilePrinter(std::string path = std::string(printer_file_name));
  ~FilePrinter() override;
  FilePrinter(const FilePrinter&) = delete;
  FilePrinter& operator=(const FilePrinter&) = delete;

  // false when the file cannot be opened; lines printed then are dropped.
  bool open() override;
  void close() override;
  void print_after_advancing(int advance, std::string_view line) override;
  void print_at_new_page(std::string_view line) override;

 private:
  static constexpr std::size_t flush_threshold = 16 * 1024;
  void put_line(std::string_view line);
  void flush();

  std::string path_;
  int fd_ = -1;
  std::string pending_;
};

}  // namespace gm
