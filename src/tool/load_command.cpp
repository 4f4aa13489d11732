#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

#include "keyed_file/keyed_file.h"
#include "records/memlet_record.h"
#include "tool/dump_format.h"
#include "tool/memlet_check.h"
#include "tool/new_memlet_file.h"
#include "tool/tool_commands.h"

namespace gm::tool {
namespace {

// The line each number was first given on, 0 for none yet: a table of all
// numbers in pages made as numbers come, so a small dump touches little.
class FirstLines {
 public:
  long& at(std::size_t number) {
    auto& page = pages_[number / page_size];
    if (!page) page = std::make_unique<long[]>(page_size);  // zeroed
    return page[number % page_size];
  }

 private:
  static constexpr std::size_t page_size = 4096;
  std::vector<std::unique_ptr<long[]>> pages_ = std::vector<std::unique_ptr<long[]>>(1000000 / page_size + 1);
};

}  // namespace

int run_load(FileLayer& files, const std::string& path, std::istream& in, std::ostream& out,
             std::ostream& err) {
  if (path_exists(path)) {
    err << "gomemlet-tool: " << path << ": exists; load only makes a new file\n";
    return 2;
  }
  NewFile file(files, path);
  std::string last_number, problem, record, why;
  FirstLines line_of;
  long number = 0, memlets = 0;
  int bad = 0;
  bool write_failed = false;
  auto report = [&](const std::string& what) {
    err << "gomemlet-tool: line " << number << ": " << what << "\n";
    ++bad;
  };
  bool header = false;
  int version = 0;
  auto take_line = [&](std::string_view line) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (number == 1) {
      header = parse_dump_header(line, version, last_number, problem);
      if (!header) {
        report(problem);
      } else if (!file.begin(last_number, why)) {
        write_failed = true;
      }
      return;
    }
    // Without a good header the lines are still checked, as version 2.
    if (!parse_dump_line(line, header ? version : dump_version, record, problem)) {
      report(problem);
      return;
    }
    const std::string_view key = std::string_view(record).substr(0, memlet_key_length);
    if (header && key > last_number) {
      report("memlet " + std::string(key) + " is above the last number given " + last_number);
      return;
    }
    // The number passed the check: six digits.
    std::size_t n = 0;
    for (const char ch : key) n = n * 10 + static_cast<std::size_t>(ch - '0');
    long& first = line_of.at(n);
    if (first != 0) {
      report("memlet " + std::string(key) + " is also on line " + std::to_string(first));
      return;
    }
    first = number;
    ++memlets;
    // Once a line is bad nothing will be kept: the rest is only checked.
    if (bad > 0 || write_failed || !file.started()) return;
    const FileStatus s = file.write(record);
    if (!s.ok()) {
      write_failed = true;
      why = "cannot write memlet " + std::string(key) + " (status " + std::string(s.text()) + ")";
    }
  };
  // The input is read in pieces; a line cut at the end of one waits for
  // the next, moved to the front.
  constexpr std::size_t piece = 1 << 18;
  std::vector<char> buffer(piece);
  std::size_t held = 0;
  for (;;) {
    if (held == buffer.size()) buffer.resize(buffer.size() * 2);  // a line longer than a piece
    in.read(buffer.data() + held, static_cast<std::streamsize>(buffer.size() - held));
    const auto got = static_cast<std::size_t>(in.gcount());
    const std::string_view text(buffer.data(), held + got);
    std::size_t from = 0;
    for (;;) {
      const void* nl = std::memchr(text.data() + from, '\n', text.size() - from);
      if (nl == nullptr) break;
      const auto end = static_cast<std::size_t>(static_cast<const char*>(nl) - text.data());
      take_line(text.substr(from, end - from));
      from = end + 1;
    }
    if (got == 0) {
      if (from < text.size()) take_line(text.substr(from));
      break;
    }
    held = text.size() - from;
    std::memmove(buffer.data(), text.data() + from, held);
  }
  if (number == 0) {
    err << "gomemlet-tool: the dump is empty: no header line\n";
    return 1;
  }
  if (bad > 0) {
    err << "gomemlet-tool: " << bad << " bad lines; nothing written\n";
    return 1;
  }
  if (write_failed) {
    err << "gomemlet-tool: " << path << ": " << why << "; nothing written\n";
    return 2;
  }
  const int written = file.finish(err);
  if (written != 0) return written;
  out << path << ": " << memlets << " memlets loaded, last number given " << last_number << "\n";
  return 0;
}

}  // namespace gm::tool
