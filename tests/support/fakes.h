#pragma once
// Stand-ins for the clock and the printer, and a temporary working
// directory, for tests.
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/printer.h"

namespace gm::test {

class FixedClock : public Clock {
 public:
  explicit FixedClock(CalendarDate d = {1987, 6, 15}) : date(d) {}
  CalendarDate today() override { return date; }
  CalendarDate date;
};

// Records every printed line with the page and line number it lands on.
class MemoryPrinter : public Printer {
 public:
  struct Line {
    int page;    // from 1
    int number;  // line number on the page, from 1
    std::string text;
  };
  bool open() override;
  void close() override;
  void print_after_advancing(int advance, std::string_view line) override;
  void print_at_new_page(std::string_view line) override;

  std::vector<Line> lines;
  int opens = 0;
  int closes = 0;
  bool is_open = false;
  // The text printed on a page's line, or "" when nothing landed there.
  std::string at(int page, int number) const;

 private:
  int page_ = 0;
  int line_ = 0;
};

// The help text shipped with the program, as it is in the source tree.
std::string shipped_help();

// Creates a fresh directory and makes it the working directory; restores
// the old one and removes the directory (and its files) when destroyed.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // Whole file contents ("" if missing), and whether a file exists.
  static std::string read_file(const std::string& name);
  static void write_file(const std::string& name, std::string_view bytes);
  static bool exists(const std::string& name);
  // The names in the working directory, sorted.
  static std::vector<std::string> names();
  // The inode a name leads to (0 if none), and whether the name itself is a
  // symbolic link.
  static unsigned long inode_of(const std::string& name);
  static bool is_link(const std::string& name);

 private:
  std::string path_;
  std::string old_cwd_;
};

}  // namespace gm::test
