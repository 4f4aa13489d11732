// Feeds arbitrary bytes to the key decoder, cut into reads and escape-time
// timeouts as the input's own control bytes say, and checks what comes out:
// only valid keys, never more held bytes than the decoder promises, and
// nothing left pending after a timeout.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/key_decoder.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void drain(gm::KeyDecoder& d, std::size_t& keys) {
  while (d.has_key()) {
    const gm::Key k = d.next_key();
    ++keys;
    if (k.kind == gm::Key::Kind::character) {
      check(k.code >= 1 && k.code <= 255);
    } else if (k.kind == gm::Key::Kind::outside_cp437) {
      check(k.code == 0);
    } else {
      check(k.kind == gm::Key::Kind::extended);
      check(k.code >= 1 && k.code <= 255);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses how the rest is cut: reads of 1 to 16 bytes, and
  // after which reads the escape time runs out.
  const unsigned shape = data[0];
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  gm::KeyDecoder d;
  std::size_t keys = 0, reads = 0, timeouts = 0;
  for (std::size_t at = 0; at < input.size();) {
    const std::size_t n = 1 + (shape + reads * 7) % 16;
    d.add(input.substr(at, n));
    at += n;
    ++reads;
    check(d.held_bytes() <= gm::KeyDecoder::max_held_bytes);
    drain(d, keys);
    if (((shape >> 4) + reads) % 3 == 0) {
      d.timeout();
      ++timeouts;
      check(!d.pending());
      drain(d, keys);
    }
  }
  d.timeout();
  check(!d.pending());
  drain(d, keys);
  // A timeout turns at most two held bytes into keys (ESC and '[').
  check(keys <= input.size() + 2 * (timeouts + 1));
  return 0;
}
