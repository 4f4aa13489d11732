#pragma once
// Anonymous memory aligned to a huge page, so that the system can back it
// with huge pages: a large area then costs a handful of faults instead of
// one per small page.
#include <cstddef>
#include <new>

namespace gm {

// n bytes, or null when they cannot be had.
char* map_huge_pages(std::size_t n);
// Gives back what map_huge_pages(n) returned.
void unmap_huge_pages(char* p, std::size_t n);

// An allocator for large working arrays: those of a megabyte or more on
// huge pages, smaller ones from the heap.
template <class T>
struct HugePageAllocator {
  using value_type = T;
  static constexpr std::size_t kFrom = 1024 * 1024;
  HugePageAllocator() = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    if (n * sizeof(T) < kFrom) return static_cast<T*>(::operator new(n * sizeof(T)));
    char* p = map_huge_pages(whole(n));
    if (!p) throw std::bad_alloc();
    return reinterpret_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n * sizeof(T) < kFrom)
      ::operator delete(p);
    else
      unmap_huge_pages(reinterpret_cast<char*>(p), whole(n));
  }
  // Whole huge pages: a part of one is never given one.
  static std::size_t whole(std::size_t n) {
    constexpr std::size_t huge = 2 * 1024 * 1024;
    return (n * sizeof(T) + huge - 1) / huge * huge;
  }
  template <class U>
  bool operator==(const HugePageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace gm
