#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

#include "keyed_file/keyed_file.h"
#include "memlet_store/side_files.h"
#include "records/memlet_record.h"
#include "tool/dump_format.h"
#include "tool/file_aside.h"
#include "tool/memlet_check.h"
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
  if (const std::string why = side_file_refusal(files, path); !why.empty()) {
    err << "gomemlet-tool: " << path << ": " << why << "; a memlet file needs a name of its own\n";
    return 2;
  }
  if (path_exists(path)) {
    err << "gomemlet-tool: " << path << ": exists; load only makes a new file\n";
    return 2;
  }
  // The new file is written under a temporary name as the lines come;
  // only when every line was good is it given its name, never over an
  // existing one. Otherwise the temporary is removed.
  FileAside file(files, path);
  DumpHeader dump;
  std::string problem, record, why;
  const std::string& last_number = dump.last_number;
  FirstLines line_of;
  long number = 0, memlets = 0;
  int bad = 0;
  bool write_failed = false;
  auto report = [&](const std::string& what) {
    err << "gomemlet-tool: line " << number << ": " << what << "\n";
    ++bad;
  };
  bool header = false;
  auto take_line = [&](std::string_view line) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (number == 1) {
      header = parse_dump_header(line, dump, problem);
      // The file takes the dump's century: its mark, and the format level
      // that keeps earlier builds from reading a century-20 file.
      if (!header) {
        report(problem);
      } else if (!file.begin(format_level_of(dump.century), make_control_record(last_number, dump.century), why)) {
        write_failed = true;
      }
      return;
    }
    // Without a good header the lines are still checked, as version 2.
    if (!parse_dump_line(line, header ? dump.version : dump_version, record, problem, dump.century)) {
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
  // the next, moved to the front. No dump line is near a piece long, so
  // the piece never grows: a longer line (or endless input without a line
  // end, such as /dev/zero) is no dump, and the reading stops there.
  constexpr std::size_t piece = 1 << 18;
  static_assert(max_dump_line < piece);
  std::vector<char> buffer(piece);
  std::size_t held = 0;
  auto overlong = [&] {
    err << "gomemlet-tool: line " << number + 1 << ": longer than " << max_dump_line
        << " bytes, more than any dump line can be; not a dump, nothing written\n";
    return 2;
  };
  for (;;) {
    in.read(buffer.data() + held, static_cast<std::streamsize>(buffer.size() - held));
    const auto got = static_cast<std::size_t>(in.gcount());
    const std::string_view text(buffer.data(), held + got);
    std::size_t from = 0;
    for (;;) {
      const void* nl = std::memchr(text.data() + from, '\n', text.size() - from);
      if (nl == nullptr) break;
      const auto end = static_cast<std::size_t>(static_cast<const char*>(nl) - text.data());
      if (end - from > max_dump_line) return overlong();
      take_line(text.substr(from, end - from));
      from = end + 1;
    }
    held = text.size() - from;
    if (held > max_dump_line) return overlong();
    if (got == 0) {
      if (held > 0) take_line(text.substr(from));
      break;
    }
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
  const int written = file.publish(err);
  if (written != 0) return written;
  out << path << ": " << memlets << " memlets loaded, last number given " << last_number << ", century "
      << century_number(dump.century) << "\n";
  return 0;
}

}  // namespace gm::tool
