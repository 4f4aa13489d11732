#pragma once
// Where the log entries of a file's live records are held in memory: large
// blocks filled front to back, so a record costs no allocation of its own.
// Space of deleted records comes back only when the file is compacted (the
// whole arena is then built anew). At open the log is read into blocks of
// its own and its entries are used where they lie.
#include <cstddef>
#include <vector>

namespace gm {

class RecordArena {
 public:
  static constexpr std::size_t kDefaultBlock = 64 * 1024;
  // Blocks grow up to this size.
  static constexpr std::size_t kLargeBlock = 4 * 1024 * 1024;
  // Blocks of a huge page or more are given huge pages where the system has
  // them: they cost a fault per huge page instead of one per small one, and
  // a walk in key order over a log written in any order misses the address
  // cache far less.
  static constexpr std::size_t kHugeFrom = 2 * 1024 * 1024;

  RecordArena() = default;
  ~RecordArena();
  RecordArena(const RecordArena&) = delete;
  RecordArena& operator=(const RecordArena&) = delete;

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
  enum class Kind { heap, pages };
  struct Block {
    char* bytes;
    std::size_t size;
    Kind kind;
  };
  static void release(const Block& b);
  std::vector<Block> blocks_;
  char* next_ = nullptr;
  char* end_ = nullptr;
  std::size_t total_ = 0;
};

}  // namespace gm
