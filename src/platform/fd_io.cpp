/*
 * Repeats write until the view is empty, dropping what each call took; a full non-blocking fd
 * waits in poll without a time limit.
 */
#include "platform/fd_io.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace gm {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // revents starts at 0, so a wait cut short by a signal leads to another write.
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, -1) < 0 && errno != EINTR) return false;
      if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
      continue;
    }
    return false;  // write returned 0 or a real error
  }
  return true;
}

}  // namespace gm
