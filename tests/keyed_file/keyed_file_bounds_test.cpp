// Files larger than any keyed file, headers that claim impossible lengths,
// too little memory to open a file, a file cut short under its open reader,
// and what a power cut can leave of the last write across pages.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "keyed_file/keyed_file.h"
#include "keyed_file/log_format.h"
#include "keyed_file_helpers.h"
#include "support/fakes.h"

namespace gm::test {
namespace {

using namespace log_format;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressLimitWorks = false;  // the sanitizer's shadow needs terabytes
#else
constexpr bool kAddressLimitWorks = true;
#endif

// Makes the stack's first megabyte part of the address space, so that the
// stack is not what runs out under the limit.
[[gnu::noinline]] void grow_stack() {
  volatile char stack[1 << 20];
  for (std::size_t i = 0; i < sizeof stack; i += 4096) stack[i] = 0;
}

// The open's status in a child process whose address space may grow by at
// most `headroom` bytes: an allocation the size of a claimed length fails
// there (and an uncaught one would abort the child).
std::string status_with_memory_limit(const std::function<FileStatus(KeyedFile&)>& open,
                                     std::size_t headroom) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    grow_stack();
    if (kAddressLimitWorks) {
      long pages = 0, ignored = 0;
      if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &ignored) != 2) pages = 0;
        std::fclose(f);
      }
      const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + headroom;
      rlimit rl{limit, limit};
      ::setrlimit(RLIMIT_AS, &rl);
    }
    PosixFileLayer files;
    KeyedFile f(files, Durability::synced);
    const FileStatus s = open(f);
    if (::write(fds[1], s.code, 2) != 2) _exit(3);
    _exit(0);
  }
  ::close(fds[1]);
  char code[2] = {'-', '-'};
  const ssize_t got = ::read(fds[0], code, 2);
  ::close(fds[0]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  if (got != 2 || !WIFEXITED(wstatus)) return "died with status " + std::to_string(wstatus);
  return std::string(code, 2);
}

std::string good_file(int records, std::size_t length) {
  TempDir tmp;
  PosixFileLayer files;
  KeyedFile f(files, Durability::scratch);
  f.open_output("G.DAT", 6);
  for (int i = 0; i < records; ++i) f.write(record_of(std::to_string(100000 + i), length));
  f.close();
  return TempDir::read_file("G.DAT");
}

void make_sparse(const std::string& name, const std::string& start, std::uint64_t size) {
  TempDir::write_file(name, start);
  ASSERT_EQ(::truncate(name.c_str(), static_cast<off_t>(size)), 0);
}

struct HugeCase {
  std::string name;
  std::function<void()> make;  // makes "H.DAT"
};
void PrintTo(const HugeCase& c, std::ostream* os) { *os << c.name; }

class HugeFiles : public ::testing::TestWithParam<HugeCase> {};

TEST_P(HugeFiles, AreRefusedWithoutMemoryForTheirClaimedSize) {
  TempDir dir;
  GetParam().make();
  std::string head(64, '\0');
  {
    int fd = ::open("H.DAT", O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pread(fd, head.data(), head.size(), 0), 64);
    ::close(fd);
  }
  struct stat before {};
  ASSERT_EQ(::stat("H.DAT", &before), 0);
  // 64 MiB of room: far less than any of these claims.
  EXPECT_EQ(status_with_memory_limit([](KeyedFile& f) { return f.open_io("H.DAT", 6); }, 64 << 20), "93");
  EXPECT_EQ(status_with_memory_limit([](KeyedFile& f) { return f.open_input("H.DAT", 6); }, 64 << 20), "93");
  struct stat after {};
  ASSERT_EQ(::stat("H.DAT", &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
  std::string head_after(64, '\0');
  int fd = ::open("H.DAT", O_RDONLY);
  ASSERT_EQ(::pread(fd, head_after.data(), head_after.size(), 0), 64);
  ::close(fd);
  EXPECT_TRUE(head_after == head);
}

// A group header that checks out but claims more than a group may hold.
std::string group_claiming(std::uint32_t n) {
  char payload[kGroupPayload];
  put32(payload, n);
  put32(payload + 4, 0);
  std::string e(kGroupHeaderSize, '\0');
  encode_entry(e.data(), kGroup, payload, sizeof payload);
  return e;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HugeFiles,
    ::testing::Values(
        HugeCase{"GigabyteOfZeros", [] { make_sparse("H.DAT", good_file(0, 0), std::uint64_t{1} << 30); }},
        HugeCase{"RecordsThenGigabyteOfZeros",
                 [] { make_sparse("H.DAT", good_file(50, 400), (std::uint64_t{1} << 30) + 12345); }},
        HugeCase{"TerabyteSparse", [] { make_sparse("H.DAT", good_file(3, 100), std::uint64_t{1} << 40); }},
        HugeCase{"GroupClaimingFourGigabytesThenEntries",
                 [] {
                   const std::string g = good_file(20, 300);
                   TempDir::write_file("H.DAT", g.substr(0, 16) + group_claiming(0xfffffff0u) + g.substr(16));
                 }},
        HugeCase{"GroupClaimingFourGigabytesThenZeros",
                 [] {
                   make_sparse("H.DAT", good_file(2, 300) + group_claiming(0xfffffff0u), 20 << 20);
                 }}),
    [](const auto& info) { return info.param.name; });

// Records that would need more memory than the process may have: "95", no
// abort; with room enough the same file opens.
TEST(KeyedFileMemory, TooLittleMemoryToOpenIsAFailureNotAnAbort) {
  if (!kAddressLimitWorks) GTEST_SKIP() << "an address-space limit cannot be set under the sanitizer";
  TempDir dir;
  // Memory the heap holds free is used without the address space growing:
  // the file is made larger than that and the room allowed together.
  const std::size_t room = 16 << 20;
  const std::size_t bytes = mallinfo2().fordblks + room + (32 << 20);
  {
    PosixFileLayer files;
    KeyedFile f(files, Durability::scratch);
    ASSERT_EQ(st(f.open_output("M.DAT", 6)), "00");
    for (std::size_t i = 0; i * 428 < bytes; ++i)
      ASSERT_EQ(st(f.write(record_of(std::to_string(100000 + i), 420))), "00");
    ASSERT_EQ(st(f.close()), "00");
  }
  EXPECT_EQ(status_with_memory_limit([](KeyedFile& f) { return f.open_input("M.DAT", 6); }, room), "95");
  EXPECT_EQ(status_with_memory_limit([](KeyedFile& f) { return f.open_io("M.DAT", 6); }, room), "95");
  EXPECT_EQ(status_with_memory_limit([](KeyedFile& f) { return f.open_io("M.DAT", 6); }, 3 * bytes), "00");
}

// The log is held in memory, not mapped: a file cut short by someone who
// ignores the lock cannot fault its reader.
TEST(KeyedFileMemory, FileCutShortUnderAnOpenReaderIsStillReadWhole) {
  TempDir dir;
  PosixFileLayer files;
  std::vector<std::string> written;
  {
    KeyedFile f(files, Durability::scratch);
    ASSERT_EQ(st(f.open_output("S.DAT", 6)), "00");
    for (int i = 0; i < 12000; ++i) {
      written.push_back(record_of(std::to_string(100000 + (i * 7) % 12000), 200));
      ASSERT_EQ(st(f.write(written.back())), "00");
    }
    ASSERT_EQ(st(f.close()), "00");
  }
  std::sort(written.begin(), written.end());
  KeyedFile f(files, Durability::scratch);
  ASSERT_EQ(st(f.open_input("S.DAT", 6)), "00");
  ASSERT_EQ(::truncate("S.DAT", 0), 0);
  std::vector<std::string> seen;
  std::string r;
  ASSERT_EQ(st(f.start_not_less("")), "00");
  while (f.read_next(r).ok()) seen.push_back(r);
  EXPECT_TRUE(seen == written) << seen.size() << " of " << written.size();
}

// The last write, not acknowledged, as a power cut can leave it: some of its
// pages on the disk and others not. Whatever lies within its extent is a torn
// tail, dropped (opening for update truncates just that); an entry that checks
// out and stands on its own there, or bytes beyond the extent, are damage.
struct TornCase {
  std::string name;
  bool group;                 // the last write: a group of 40 records, or one record
  std::vector<int> pages;     // pages of the last write kept (from 0, of 4 KiB from its start's page)
  std::string extra;          // appended behind, at the write's end
  std::string status;
};
void PrintTo(const TornCase& c, std::ostream* os) { *os << c.name; }

class TornWrites : public ::testing::TestWithParam<TornCase> {};

TEST_P(TornWrites, WithinTheExtentAreATornTailElseDamage) {
  const TornCase& c = GetParam();
  TempDir dir;
  PosixFileLayer files;
  std::string acked, whole;
  std::vector<std::string> kept;
  {
    KeyedFile f(files, Durability::synced);
    ASSERT_EQ(st(f.open_output("T.DAT", 6)), "00");
    // The acknowledged log ends 100 bytes before a page boundary.
    std::size_t end = 16;
    for (int i = 0; end + 8 + 300 < 4096 - 100; ++i) {
      kept.push_back(record_of(std::to_string(200000 + i), 300));
      ASSERT_EQ(st(f.write(kept.back())), "00");
      end += 8 + 300;
    }
    kept.push_back(record_of("299999", 4096 - 100 - end - 8));
    ASSERT_EQ(st(f.write(kept.back())), "00");
    ASSERT_EQ(st(f.close()), "00");
    acked = TempDir::read_file("T.DAT");
    ASSERT_EQ(acked.size(), 4096u - 100u);
    ASSERT_EQ(st(f.open_io("T.DAT", 6)), "00");
    if (c.group) {
      ASSERT_EQ(st(f.begin_batch()), "00");
    }
    for (int i = 0; i < (c.group ? 40 : 1); ++i)
      ASSERT_EQ(st(f.write(record_of(std::to_string(100000 + i), 400))), "00");
    if (c.group) {
      ASSERT_EQ(st(f.commit_batch()), "00");
    }
    ASSERT_EQ(st(f.close()), "00");
    whole = TempDir::read_file("T.DAT");
  }
  std::string image = acked + std::string(whole.size() - acked.size(), '\0');
  for (int page : c.pages) {
    const std::size_t from = std::max<std::size_t>(acked.size(), static_cast<std::size_t>(page) * 4096);
    const std::size_t to = std::min<std::size_t>(whole.size(), (static_cast<std::size_t>(page) + 1) * 4096);
    if (from < to) image.replace(from, to - from, whole, from, to - from);
  }
  image += c.extra;
  TempDir::write_file("T.DAT", image);
  Contents got = contents_of(files, "T.DAT", 6);
  ASSERT_EQ(got.status, c.status);
  if (c.status != "00") {
    EXPECT_TRUE(TempDir::read_file("T.DAT") == image);
    return;
  }
  EXPECT_EQ(got.records, kept);
  KeyedFile f(files, Durability::synced);
  ASSERT_EQ(st(f.open_io("T.DAT", 6)), "00");
  const std::string after = TempDir::read_file("T.DAT");
  // Cut at the log's end when anything but zeros lay behind it.
  const bool zeros_only = image.find_first_not_of('\0', acked.size()) == std::string::npos;
  EXPECT_TRUE(zeros_only ? after == image : after == acked);
}

std::string standalone_entry() {
  std::string e(8 + 50, '\0');
  const std::string r = record_of("777777", 50);
  encode_entry(e.data(), kPut, r.data(), r.size());
  return e;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TornWrites,
    ::testing::Values(
        TornCase{"EntryWithItsSecondPageOnly", false, {1}, "", "00"},
        TornCase{"EntryWithItsFirstPageOnly", false, {0}, "", "00"},
        TornCase{"GroupWithItsHeaderPageLost", true, {1, 2, 4}, "", "00"},
        TornCase{"GroupWithItsLastPageLost", true, {0, 1, 2}, "", "00"},
        TornCase{"GroupWithPagesInTheMiddleLost", true, {0, 3}, "", "00"},
        TornCase{"NothingOfTheWrite", true, {}, "", "00"},
        TornCase{"EntryOnItsOwnBehindATornGroup", true, {1, 2}, standalone_entry(), "93"},
        TornCase{"EntryOnItsOwnBehindATornEntry", false, {1}, standalone_entry(), "93"},
        TornCase{"BytesBeyondTheLargestWrite", false, {0, 1},
                 std::string(kMaxWrite, '\0') + "x", "93"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace gm::test
