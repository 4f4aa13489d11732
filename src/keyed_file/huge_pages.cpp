/*
 * Gets anonymous memory that starts on a 2 MiB boundary by mapping one huge page more than asked
 * for and giving the unused ends back.
 */
#include "keyed_file/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace gm {
namespace {
constexpr std::size_t kHugePage = 2 * 1024 * 1024;
constexpr std::size_t kPage = 4096;
}  // namespace

char* map_huge_pages(std::size_t n) {
  const std::size_t span = n + kHugePage;
  void* p = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  auto* base = static_cast<char*>(p);
  const auto addr = reinterpret_cast<std::uintptr_t>(base);
  // The outer remainder keeps an aligned base in place: 4096 bytes past a boundary moves up by 2
  // MiB - 4096, but 0 past it moves by 0, not 2 MiB.
  char* aligned = base + ((kHugePage - addr % kHugePage) % kHugePage);
  if (aligned > base) ::munmap(base, static_cast<std::size_t>(aligned - base));
  char* end = base + span;
  // munmap works in whole pages: keep the page that holds the area's end.
  char* tail = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(aligned + n) + kPage - 1) /
                                       kPage * kPage);
  if (tail < end) ::munmap(tail, static_cast<std::size_t>(end - tail));
  ::madvise(aligned, n, MADV_HUGEPAGE);
  return aligned;
}

void unmap_huge_pages(char* p, std::size_t n) { ::munmap(p, n); }

}  // namespace gm
