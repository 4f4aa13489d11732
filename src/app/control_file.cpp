#include "app/control_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "keyed_file/file_layer.h"
#include "keyed_file/file_path.h"
#include "platform/cp437.h"
#include "platform/fd_io.h"
#include "ui/text_line_reader.h"

namespace gm {
namespace {

// A new file named base plus a suffix of its own, made here and now: what
// already lies under a fixed name (a link, a FIFO, someone's file) is never
// opened. The descriptor, or -1.
int create_aside(const std::string& base, std::string& aside) {
  for (int tries = 0; tries < 16; ++tries) {
    aside = base + unique_suffix();
    const int fd =
        ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The control file rewritten where it is, when no file can be made beside
// it: only a regular file, never through a link, never waiting on a FIFO.
bool rewrite_in_place(const std::string& path, std::string_view bytes) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) == 0 &&
            write_all(fd, bytes) && ::fsync(fd) == 0;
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
  // Written aside, synced, renamed over the old one and the directory
  // synced, so that neither a run that dies half-way nor a power cut leaves
  // a control file without its name.
  const std::string target(control_file_name);
  std::string aside;
  const int fd = create_aside(target + ".NEW", aside);
  if (fd >= 0) {
    bool ok = write_all(fd, content) && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(aside.c_str(), target.c_str()) == 0) return PosixFileLayer().sync_dir(".") == 0;
    ::unlink(aside.c_str());
  }
  return rewrite_in_place(target, content);
}

}  // namespace gm
