#pragma once
#include <string_view>

#include "platform/key.h"

namespace gm {

// The terminal as the program uses it: bytes out, keys in, raw mode.
// The real one drives a Linux terminal; tests script one.
class Console {
 public:
  virtual ~Console() = default;
  // Bytes exactly as they go to the terminal (text already in UTF-8).
  virtual void write(std::string_view bytes) = 0;
  // Flushes pending output, then waits for one key.
  virtual Key read_key() = 0;
  virtual void set_raw(bool on) = 0;
};

}  // namespace gm
