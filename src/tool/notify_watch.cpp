// The watch on the memlet file's name: inotify on its directory, since the
// file itself is replaced by a rename at every compaction.
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "tool/notify_world.h"

namespace gm::tool {
namespace {

class InotifyWatch : public NameWatch {
 public:
  InotifyWatch(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~InotifyWatch() override { ::close(fd_); }
  int fd() const override { return fd_; }

  bool take_changes() override {
    bool changed = false;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return changed;
      for (ssize_t at = 0; at < n;) {
        inotify_event event;
        std::memcpy(&event, buffer + at, sizeof event);
        const char* name = buffer + at + sizeof event;
        // The name comes padded with zero bytes to its length.
        if ((event.mask & IN_Q_OVERFLOW) != 0 || std::string_view(name, ::strnlen(name, event.len)) == name_)
          changed = true;
        at += static_cast<ssize_t>(sizeof event + event.len);
      }
    }
  }

 private:
  int fd_;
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
  // Appends, the program's close, a rename onto the name or away from it,
  // creation, removal and a change of permissions: never mere reading.
  constexpr std::uint32_t events = IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                                   IN_DELETE | IN_ATTRIB | IN_ONLYDIR;
  if (::inotify_add_watch(fd, dir.c_str(), events) < 0) {
    why = std::string(dir) + ": " + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<InotifyWatch>(fd, name);
}

}  // namespace gm::tool
