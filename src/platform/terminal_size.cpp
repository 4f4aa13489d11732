/*
 * Reads a descriptor's window size from the kernel; a failed ioctl becomes the 0 x 0 that
 * screens_fit lets pass.
 */
#include "platform/terminal_size.h"

#include <sys/ioctl.h>

namespace gm {

TerminalSize query_terminal_size(int fd) {
  winsize w{};
  if (ioctl(fd, TIOCGWINSZ, &w) != 0) return {};
  return {w.ws_row, w.ws_col};
}

bool screens_fit(TerminalSize size) {
  if (!size.known()) return true;
  return size.rows >= screen_size.rows && size.columns >= screen_size.columns;
}

}  // namespace gm
