#include "app/control_file.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/fd_io.h"
#include "ui/text_line_reader.h"

namespace gm {
namespace {

bool write_file(const std::string& path, std::string_view bytes, bool sync) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes);
  if (ok && sync) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

std::string_view trimmed_name(const Field<30>& memlet_file_name) {
  std::string_view name = memlet_file_name.view();
  const std::size_t last = name.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : name.substr(0, last + 1);
}

std::string memlet_file_path(const Field<30>& memlet_file_name) {
  return cp437_name_to_utf8(trimmed_name(memlet_file_name));
}

Field<30> read_control_file() {
  Field<30> name;
  TextLineReader file;
  std::string line;
  if (file.open(std::string(control_file_name)) && file.next_line(line, Field<30>::width))
    name.assign(line);
  return name;
}

bool write_control_file(const Field<30>& memlet_file_name) {
  std::string content = memlet_file_path(memlet_file_name);
  content += "\r\n";
  // Written aside and renamed over the old one, so that a run that dies
  // half-way never leaves a control file without its name.
  const std::string target(control_file_name);
  const std::string aside = target + ".NEW";
  if (write_file(aside, content, true) && std::rename(aside.c_str(), target.c_str()) == 0) return true;
  ::unlink(aside.c_str());
  return write_file(target, content, false);
}

}  // namespace gm
