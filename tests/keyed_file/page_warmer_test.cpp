#include "keyed_file/page_warmer.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "keyed_file/record_arena.h"

namespace gm {
namespace {

// Bytes written while the warmer works ahead of (and, with a short reach,
// close behind) the writer stay as written, on huge-page blocks and on heap
// blocks alike, and on blocks that do not start or end on a page.
TEST(PageWarmer, LeavesWhatIsWrittenMeanwhileAsItIs) {
  struct Case {
    std::size_t size, ahead, skip;
  };
  const Case cases[] = {{12 * 1024 * 1024 + 123, 16 * 1024 * 1024, 0},
                        {9 * 1024 * 1024, 4096, 0},
                        {5 * 1024 * 1024 + 77, 3 * 1024 * 1024, 1001},
                        {100 * 1024, 8192, 13}};
  for (const Case& c : cases) {
    RecordArena arena;
    char* block = arena.take_block(c.size + c.skip) + c.skip;
    {
      PageWarmer warmer(block, c.size, c.ahead);
      for (std::size_t at = 0; at < c.size;) {
        const std::size_t piece = std::min<std::size_t>(c.size - at, 64 * 1024 + 7);
        for (std::size_t i = 0; i < piece; ++i) block[at + i] = static_cast<char>((at + i) * 131 % 251 + 1);
        at += piece;
        warmer.reached(at);
      }
    }
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < c.size; ++i) wrong += block[i] != static_cast<char>(i * 131 % 251 + 1);
    EXPECT_EQ(wrong, 0u) << "size " << c.size;
  }
}

// It keeps only its reach ahead of the reader present: a file that stops
// checking out early costs no memory for the size it claims.
TEST(PageWarmer, BringsInNoMoreThanItsReach) {
  RecordArena arena;
  const std::size_t size = 64 * 1024 * 1024, mib = 1024 * 1024;
  char* block = arena.take_block(size);
  const auto base = reinterpret_cast<std::uintptr_t>(block);
  char* first_page = block + (4096 - base % 4096) % 4096;
  auto resident = [&](std::size_t from, std::size_t to) {
    std::vector<unsigned char> v((to - from) / 4096);
    if (::mincore(first_page + from, to - from, v.data()) != 0) return std::size_t{0};
    std::size_t n = 0;
    for (unsigned char c : v) n += c & 1;
    return n;
  };
  {
    PageWarmer warmer(block, size, 4 * mib);
    warmer.reached(mib);
    // Its reach is brought in soon (or never, where the system cannot).
    for (int i = 0; i < 2000 && resident(0, 4 * mib) < 4 * mib / 4096; ++i) ::usleep(1000);
  }
  EXPECT_EQ(resident(8 * mib, size - 4096), 0u);
}

}  // namespace
}  // namespace gm
