// Where a refused file's first damage starts, as the open tells it: the
// first entry or group that does not check out or contradicts the ones
// before it, whatever follows.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "keyed_file/keyed_file.h"
#include "keyed_file/log_format.h"
#include "keyed_file_helpers.h"
#include "support/fakes.h"

namespace gm::test {
namespace {

using namespace log_format;

// A log written by hand, entry by entry; each add answers where its entry
// starts in the file.
class Log {
 public:
  // The 6 is the value the tests also pass to open_input and open_io, and the length of every key
  // they use. Entries are appended right behind this header, so the first one starts at
  // kFileHeaderSize.
  Log() : bytes_(kFileHeaderSize, '\0') { encode_file_header(bytes_.data(), 6); }

  // The number is the whole payload length, key included, so this entry takes kEntryHeaderSize +
  // 40 bytes. A replace takes 50, which lets the sums below tell the two apart.
  std::uint64_t put(const std::string& key) { return add(kPut, record_of(key, 40)); }
  std::uint64_t replace(const std::string& key) { return add(kReplace, record_of(key, 50, 'r')); }
  // A delete carries the bare key as its payload, with no record behind it.
  std::uint64_t remove(const std::string& key) { return add(kDelete, key); }
  // A group of puts, replaces and deletes: "P000001", "R000002", "D000003".
  std::uint64_t group(const std::vector<std::string>& changes) {
    std::string members;
    for (const std::string& c : changes) {
      // The first letter picks the type, and any letter other than P or R makes a delete. The rest
      // is the key, so "R000008" replaces key 000008.
      const EntryType type = c[0] == 'P' ? kPut : c[0] == 'R' ? kReplace : kDelete;
      const std::string payload = type == kDelete ? c.substr(1) : record_of(c.substr(1), 40);
      members += entry(type, payload, kMember);
    }
    // Taken before the append, so it is the offset of the group's header and not that of a member.
    const std::uint64_t at = bytes_.size();
    std::string header(kGroupHeaderSize, '\0');
    // The group header is encoded from the finished member bytes, so all members must be built
    // before it.
    encode_group_header(header.data(), members.data(), members.size());
    bytes_ += header + members;
    return at;
  }
  std::string& bytes() { return bytes_; }

 private:
  static std::string entry(EntryType type, const std::string& payload, char flag = 0) {
    std::string e(kEntryHeaderSize + payload.size(), '\0');
    encode_entry(e.data(), type, payload.data(), payload.size(), flag);
    return e;
  }
  std::uint64_t add(EntryType type, const std::string& payload) {
    // The size before the append is where the new entry will start.
    const std::uint64_t at = bytes_.size();
    bytes_ += entry(type, payload);
    return at;
  }
  std::string bytes_;
};

struct DamageCase {
  std::string name;
  // Writes the log and answers where its first damage starts.
  std::function<std::uint64_t(Log&)> make;
};
// Lets a failing test print the case's name, as the case holds a std::function that has no
// readable form.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class FirstDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(FirstDamage, IsWhereTheRefusedOpenSaysItStarts) {
  TempDir dir;
  Log log;
  const std::uint64_t expected = GetParam().make(log);
  // The log is written as raw bytes because a KeyedFile refuses changes such as a second put of a
  // key and could not produce these logs.
  TempDir::write_file("X.DAT", log.bytes());
  PosixFileLayer files;
  // Both ways of opening must refuse the file at the same offset, each with a KeyedFile of its
  // own.
  for (bool input : {true, false}) {
    SCOPED_TRACE(input ? "open_input" : "open_io");
    KeyedFile f(files, Durability::synced);
    EXPECT_EQ(st(input ? f.open_input("X.DAT", 6) : f.open_io("X.DAT", 6)), "93");
    EXPECT_EQ(operation_name(f.last_error().operation), "check");
    EXPECT_EQ(f.last_error().offset, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FirstDamage,
    ::testing::Values(
        DamageCase{"FlippedBitInAnEntry",
                   [](Log& log) {
                     log.put("000001");
                     const std::uint64_t at = log.put("000002");
                     log.put("000003");
                     // The flipped bit lies 20 bytes into the payload, yet the expected offset is
                     // the start of the entry that holds it.
                     log.bytes()[at + kEntryHeaderSize + 20] ^= 0x01;
                     return at;
                   }},
        DamageCase{"DeleteOfAKeyNeverWritten",
                   [](Log& log) {
                     log.put("000001");
                     // The entry is well formed in itself. Only the entries before it, none of
                     // which put 000007, show that it is wrong.
                     const std::uint64_t at = log.remove("000007");
                     log.put("000002");
                     log.put("000003");
                     return at;
                   }},
        DamageCase{"SecondPutOfAKey",
                   [](Log& log) {
                     log.put("000002");
                     log.put("000001");
                     log.replace("000002");
                     // The replace leaves 000002 present, so this put is the first contradiction;
                     // the replace itself is legal.
                     const std::uint64_t at = log.put("000002");
                     log.put("000009");
                     return at;
                   }},
        DamageCase{"ReplaceAfterTheKeyWasDeleted",
                   [](Log& log) {
                     log.put("000004");
                     log.put("000005");
                     log.remove("000004");
                     // The delete just before took 000004 away, so there is nothing to replace.
                     // The entry after it is a legal delete and must not move the answer.
                     const std::uint64_t at = log.replace("000004");
                     log.remove("000005");
                     return at;
                   }},
        DamageCase{"GroupWithAContradictingMemberStartsAtItsHeader",
                   [](Log& log) {
                     log.put("000001");
                     log.group({"P000002", "R000001"});
                     // The first member is fine and the second replaces a key never put, but the
                     // answer is the group's header. The group before it is legal and must pass.
                     const std::uint64_t at = log.group({"P000003", "R000008", "D000001"});
                     log.put("000004");
                     return at;
                   }},
        DamageCase{"BytesBehindTheLogThatNoWriteLeaves",
                   [](Log& log) {
                     log.put("000001");
                     // put answers where the entry starts; adding its header and 40 payload bytes
                     // gives its end, where the bad tail begins.
                     const std::uint64_t end = log.put("000002") + kEntryHeaderSize + 40;
                     // The closing "x" puts a nonzero byte more than kMaxWrite past the log's end.
                     // The short tail in the LogSummary test is accepted, this one is not.
                     log.bytes() += std::string(kMaxWrite + 64, '\0') + "x";
                     return end;
                   }},
        DamageCase{"AContradictionComesBeforeBadBytesBehind",
                   [](Log& log) {
                     log.put("000001");
                     // This delete names a key that was never put. It starts before the tail, so
                     // it wins although the tail alone would also refuse the file.
                     const std::uint64_t at = log.remove("000002");
                     log.put("000003");
                     log.bytes() += std::string(kMaxWrite + 64, '\0') + "x";
                     return at;
                   }},
        DamageCase{"DamagedHeaderIsTheFileAsAWhole",
                   [](Log& log) {
                     log.put("000001");
                     // Byte 12 lies inside the file header, ahead of every entry, so the expected
                     // offset is 0.
                     log.bytes()[12] ^= 0x40;
                     return std::uint64_t{0};
                   }}),
    [](const auto& info) { return info.param.name; });

TEST(LogSummary, TellsTheLogsEndItsLiveAndDeadBytesAndATornTail) {
  TempDir dir;
  Log log;
  log.put("000001");
  log.put("000002");
  log.replace("000001");
  log.remove("000002");
  // Measured before the torn bytes are added, so the expected log end leaves them out while
  // file_size counts them.
  const std::uint64_t end = log.bytes().size();
  const std::uint64_t live = kEntryHeaderSize + 50;  // the replaced record only
  // A last write that died after its first bytes.
  log.bytes() += std::string("\x11\x22\x33\x44\x28\x00\x01\x00", 8) + "00000";
  TempDir::write_file("X.DAT", log.bytes());
  PosixFileLayer files;
  KeyedFile f(files, Durability::synced);
  ASSERT_EQ(st(f.open_input("X.DAT", 6)), "00");
  const KeyedFile::LogSummary s = f.log_summary();
  EXPECT_EQ(s.file_size, log.bytes().size());
  EXPECT_EQ(s.log_end, end);
  EXPECT_EQ(s.live_bytes, live);
  // Superseded entries and the delete itself count as dead, the file header as neither. With a
  // 16-byte file header and 8-byte entry headers, the entries take 48, 48, 58 and 14 bytes: the
  // end is 184, live is 58 and dead is 110.
  EXPECT_EQ(s.dead_bytes, end - kFileHeaderSize - live);
  EXPECT_TRUE(s.torn_tail);
  f.close();
  EXPECT_EQ(f.log_summary().log_end, 0u) << "no file open";
}

}  // namespace
}  // namespace gm::test
