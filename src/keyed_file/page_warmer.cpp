#include "keyed_file/page_warmer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace gm {
namespace {
constexpr std::size_t kStep = 2 * 1024 * 1024;
constexpr std::size_t kPage = 4096;
}  // namespace

PageWarmer::PageWarmer(char* block, std::size_t n, std::size_t ahead)
    : block_(block), size_(n), ahead_(ahead) {
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // No thread to be had: the reader's own faults bring the pages in.
  }
}

PageWarmer::~PageWarmer() {
  stop_.store(true, std::memory_order_relaxed);
  reader_.store(size_, std::memory_order_release);
  reader_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void PageWarmer::reached(std::size_t offset) {
  reader_.store(offset, std::memory_order_release);
  reader_.notify_one();
}

void PageWarmer::run() {
  // Whole pages only: the advice is refused for a start inside a page.
  const auto base = reinterpret_cast<std::uintptr_t>(block_);
  std::size_t done = (kPage - base % kPage) % kPage;
  std::size_t seen = 0;
  while (done < size_ && !stop_.load(std::memory_order_relaxed)) {
    const std::size_t limit = std::min(size_, seen + ahead_);
    if (done >= limit) {
      reader_.wait(seen, std::memory_order_acquire);
      seen = reader_.load(std::memory_order_acquire);
      continue;
    }
    // Up to the next step boundary, so whole huge pages are asked for.
    std::size_t end = std::min(limit, (base + done + kStep) / kStep * kStep - base);
    end = end == size_ ? end : end - (base + end) % kPage;
    if (end <= done) end = std::min(size_, done + kPage);
    if (::madvise(block_ + done, end - done, MADV_POPULATE_WRITE) != 0) return;
    done = end;
    seen = reader_.load(std::memory_order_acquire);
  }
}

}  // namespace gm
