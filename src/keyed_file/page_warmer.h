#pragma once
// Brings a block's pages in on a thread of its own, a bounded way ahead of
// the reader filling it: a fresh page costs a fault and the system clearing
// it, which the reader then need not wait for. The pages' contents are left
// alone (they are only made present), so reading into them meanwhile is
// safe. Where that cannot be done (no thread, no such advice), the reader
// brings them in itself, as it would anyway.
#include <atomic>
#include <cstddef>
#include <thread>

namespace gm {

class PageWarmer {
 public:
  // The n bytes at `block`, of which the first `ahead` bytes behind the
  // reader's place are kept present.
  PageWarmer(char* block, std::size_t n, std::size_t ahead);
  ~PageWarmer();
  PageWarmer(const PageWarmer&) = delete;
  PageWarmer& operator=(const PageWarmer&) = delete;

  // The reader has filled the block up to `offset`.
  void reached(std::size_t offset);

 private:
  void run();
  char* block_;
  std::size_t size_, ahead_;
  std::atomic<std::size_t> reader_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace gm
