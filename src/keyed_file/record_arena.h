#pragma once
// Where the log entries of a file's live records are held in memory: large
// blocks filled front to back, so a record costs no allocation of its own.
// Space of deleted records comes back only when the file is compacted (the
// whole arena is then built anew).
#include <cstddef>
#include <memory>
#include <vector>

namespace gm {

class RecordArena {
 public:
  static constexpr std::size_t kDefaultBlock = 64 * 1024;

  // n contiguous bytes.
  char* allocate(std::size_t n);
  // Undoes the last allocate(), whose result was p (a write that failed).
  void give_back(char* p);
  // A new block of exactly n bytes for the caller to fill; allocate() then
  // continues behind it only after resume().
  char* take_block(std::size_t n);
  // Lets allocate() use the rest of the last taken block from `from` on.
  void resume(char* from);
  void clear();
  void swap(RecordArena& other) noexcept;
  std::size_t memory_bytes() const { return total_; }

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t size;
  };
  std::vector<Block> blocks_;
  char* next_ = nullptr;
  char* end_ = nullptr;
  std::size_t total_ = 0;
};

}  // namespace gm
