#pragma once
#include <string_view>

namespace gm {

// The printer device: a print file of lines, each written after advancing a
// number of lines or at the top of a new page.
class Printer {
 public:
  virtual ~Printer() = default;
  virtual bool open() = 0;
  virtual void close() = 0;
  // advance >= 1: the line lands that many lines below the previous one.
  virtual void print_after_advancing(int advance, std::string_view line) = 0;
  virtual void print_at_new_page(std::string_view line) = 0;
};

}  // namespace gm
