// The watch on the memlet file's name: inotify on its directory, since the
// file itself is replaced by a rename at every compaction, and on the file
// that has the name.
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "tool/notify_world.h"

namespace gm::tool {
namespace {

// The directory is watched for what happens to names (creation, renames,
// removal), the file itself for writes: so a write to another file of the
// directory (the listing's work file, the printer's file) wakes nobody.
constexpr std::uint32_t name_events = IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR;
constexpr std::uint32_t file_events = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

class InotifyWatch : public NameWatch {
 public:
  InotifyWatch(int fd, int dir_watch, std::string path, std::string name)
      : fd_(fd), dir_watch_(dir_watch), path_(std::move(path)), name_(std::move(name)) {
    watch_file();
  }
  ~InotifyWatch() override { ::close(fd_); }
  int fd() const override { return fd_; }

  bool take_changes() override {
    bool changed = false;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        inotify_event event;
        std::memcpy(&event, buffer + at, sizeof event);
        const char* name = buffer + at + sizeof event;
        if ((event.mask & IN_Q_OVERFLOW) != 0) {
          changed = true;
        } else if (event.wd == dir_watch_) {
          // The name comes padded with zero bytes to its length.
          if (std::string_view(name, ::strnlen(name, event.len)) == name_) changed = true;
        } else if ((event.mask & IN_IGNORED) == 0) {
          changed = true;  // the file itself
        }
        at += static_cast<ssize_t>(sizeof event + event.len);
      }
    }
    // Another file may have the name now (a rename onto it, here or, for a
    // link, where the link leads): its writes are watched from here on.
    if (changed) watch_file();
    return changed;
  }

 private:
  // Follows a symbolic link to the file. Fails while there is no file
  // under the name; the directory's watch tells when one comes.
  void watch_file() { ::inotify_add_watch(fd_, path_.c_str(), file_events); }

  int fd_;
  int dir_watch_;
  std::string path_;
  std::string name_;
};

}  // namespace

std::unique_ptr<NameWatch> watch_name(const std::string& path, std::string& why) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  const int dir_watch = ::inotify_add_watch(fd, dir.c_str(), name_events);
  if (dir_watch < 0) {
    why = std::string(dir) + ": " + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<InotifyWatch>(fd, dir_watch, path, name);
}

}  // namespace gm::tool
