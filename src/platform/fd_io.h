#pragma once
#include <string_view>

namespace gm {

// Writes every byte to fd: goes on after a signal or a short write, and
// waits when fd is non-blocking and full. False once fd fails (a gone
// terminal, a full disk); the caller then stops writing to it.
bool write_all(int fd, std::string_view bytes);

}  // namespace gm
