// What opening makes of a file whose last write was cut short, and of one
// that is damaged.
#include <gtest/gtest.h>

#include "keyed_file/keyed_file.h"
#include "keyed_file_helpers.h"
#include "support/fakes.h"

namespace gm::test {
namespace {

// Opens altered copies of a good log and checks what is made of them. SetUp writes three records,
// closes the file and keeps its bytes in whole, with last_entry_start marking the third entry. The
// tests change a copy, put it back as R.DAT and open that. An unfinished last entry or trailing
// zeros are forgiven and the earlier records kept, while damage with more data behind it is
// refused with 93 and the file left alone.
class KeyedFileRecovery : public ::testing::Test {
 protected:
  void SetUp() override {
    KeyedFile f(files, Durability::scratch);
    ASSERT_EQ(st(f.open_output("R.DAT", 6)), "00");
    for (const auto& r : written) ASSERT_EQ(st(f.write(r)), "00");
    f.close();
    whole = TempDir::read_file("R.DAT");
    // An entry is 8 bytes followed by its record. After the 16 byte file header the entries start
    // at 16, 54 and 262, and the file ends at 699.
    last_entry_start = whole.size() - (8 + written.back().size());
  }
  TempDir dir;
  PosixFileLayer files;
  const std::vector<std::string> written{record_of("000001", 30), record_of("000002", 200),
                                         record_of("000003", 429)};
  std::string whole;
  std::size_t last_entry_start = 0;
};

TEST_F(KeyedFileRecovery, TruncatedTrailingEntryIsDroppedAtEveryCut) {
  const std::vector<std::string> kept(written.begin(), written.end() - 1);
  // Runs from 262, where nothing of the third entry is left, to 698, where only its last byte is
  // missing.
  for (std::size_t cut = last_entry_start; cut < whole.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const std::string torn = whole.substr(0, cut);
    TempDir::write_file("R.DAT", torn);
    // Reading leaves the file alone.
    Contents c = contents_of(files, "R.DAT", 6);
    ASSERT_EQ(c.status, "00");
    EXPECT_EQ(c.records, kept);
    EXPECT_EQ(TempDir::read_file("R.DAT"), torn);
    // Opening for update cuts the torn entry off; a new write then lands whole.
    KeyedFile f(files, Durability::synced);
    ASSERT_EQ(st(f.open_io("R.DAT", 6)), "00");
    EXPECT_EQ(TempDir::read_file("R.DAT"), whole.substr(0, last_entry_start));
    ASSERT_EQ(st(f.write(record_of("000004", 31))), "00");
    f.close();
    std::vector<std::string> want = kept;
    want.push_back(record_of("000004", 31));
    EXPECT_EQ(contents_of(files, "R.DAT", 6).records, want);
  }
}

TEST_F(KeyedFileRecovery, LastEntryWithGarbledBytesFollowedByZerosIsATornWrite) {
  // A write that reached the disk only in part, in preallocated space.
  std::string b = whole;
  // The entry keeps its first 8 bytes and 92 bytes of its record; the rest, offsets 362 to 698,
  // becomes zero.
  for (std::size_t i = last_entry_start + 100; i < b.size(); ++i) b[i] = 0;
  b += std::string(8192, '\0');
  TempDir::write_file("R.DAT", b);
  Contents c = contents_of(files, "R.DAT", 6);
  ASSERT_EQ(c.status, "00");
  EXPECT_EQ(c.records.size(), 2u);
}

TEST_F(KeyedFileRecovery, PreallocatedZerosAfterTheLogAreNotDamage) {
  TempDir::write_file("R.DAT", whole + std::string(100000, '\0'));
  KeyedFile f(files, Durability::synced);
  ASSERT_EQ(st(f.open_io("R.DAT", 6)), "00");
  EXPECT_EQ(f.record_count(), 3u);
  ASSERT_EQ(st(f.write(record_of("000004", 31))), "00");
  f.close();
  // Four records show that the new entry was put where a later open still reaches it, not lost
  // behind the zeros.
  EXPECT_EQ(contents_of(files, "R.DAT", 6).records.size(), 4u);
}

struct DamageCase {
  std::string name;
  std::function<void(std::string&, std::size_t last_entry_start)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base
// beside the fixture's.
class DamagedFiles : public KeyedFileRecovery, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFiles, AreRefusedAndLeftByteForByte) {
  std::string b = whole;
  GetParam().damage(b, last_entry_start);
  TempDir::write_file("R.DAT", b);
  KeyedFile f(files, Durability::synced);
  EXPECT_EQ(st(f.open_io("R.DAT", 6)), "93");
  EXPECT_EQ(st(f.open_input("R.DAT", 6)), "93");
  EXPECT_TRUE(TempDir::read_file("R.DAT") == b);
}

// b[30] is the first record byte after the key, since the first record starts at 16 + 8 = 24.
// Intact entries follow the changed bytes, which sets those cases apart from a torn last write.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedFiles,
    ::testing::Values(
        DamageCase{"FlippedBitInFirstEntry", [](std::string& b, std::size_t) { b[30] ^= 1; }},
        DamageCase{"FlippedBitInLengthOfFirstEntry",
                   [](std::string& b, std::size_t) { b[16 + 4] ^= 0x40; }},
        DamageCase{"FlippedBitInMiddleEntryChecksum",
                   [](std::string& b, std::size_t) { b[16 + 38] ^= 0x80; }},
        // Beyond the extent of the largest write (a group of 32 MiB).
        DamageCase{"DataAfterZeroGap",
                   [](std::string& b, std::size_t) {
                     b += std::string(33 * 1024 * 1024, '\0') + "stray bytes";
                   }},
        DamageCase{"UnknownEntryType",
                   [](std::string& b, std::size_t) { b[16 + 6] = 9; }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace gm::test
