/*
 * Tests the calls that sit between the run state and the keyed memlet file. They share one record
 * area, current_memlet: its number is the key for reads and starts, a successful read overwrites
 * it, and packed descriptions are stored from it. The file also keeps a position, which starts and
 * successful reads move and which a delete or a replacement must leave usable for the next
 * read_next_memlet. The control record has number 000000, so it comes first in the file, and it
 * carries the last memlet number.
 */
#include "memlet_file/memlet_file.h"

#include <gtest/gtest.h>

#include "support/memlet_fixture.h"
#include "support/test_names.h"

namespace gm::test {
namespace {

class MemletFileTest : public MemletFixture {};

// The control record is built in current_memlet, so the memlet loaded there is gone afterwards.
// That memlet is 29 + 7 = 36 bytes long and the control record 30, so six of its bytes would
// remain if the area were not blanked.
TEST_F(MemletFileTest, ControlRecordRewriteReplacesZeroFillerWithSpaces) {
  const MemletValues first{"000001", "09:05", "MON2", "^^15^^", "Dentist"};
  open_raw({initial_control_record(), memlet_bytes(first)});
  s().memlet.current_memlet.load(memlet_bytes(first));
  s().memlet.last_memlet_number.assign("000001");

  update_control_record(s());

  EXPECT_TRUE(s().memlet.memlet_status.ok());
  // The area now holds the control record, spaces over the memlet behind it.
  EXPECT_EQ(s().memlet.current_memlet.record(36), control_record_bytes("000001") + "      ");
  const auto recs = run.records();
  ASSERT_EQ(recs.size(), 2u);
  // Key 000000, last number 000001, 14 spaces of filler, then length 001 with a text of one space:
  // 26 + 3 + 1 = 30 bytes.
  EXPECT_EQ(recs[0], "000000000001" + std::string(14, ' ') + "001 ");
  EXPECT_EQ(recs[0].size(), 30u);
  EXPECT_EQ(recs[1], memlet_bytes(first));
}

TEST_F(MemletFileTest, ControlRecordRewriteKeepsTheCenturyMarkOfTheFile) {
  const MemletValues first{"000001", "09:05", "MON2", "^^15^^", "Dentist"};
  for (const Century century : {Century::c19, Century::c20}) {
    SCOPED_TRACE(century_number(century));
    open_raw({initial_control_record(century), memlet_bytes(first)});
    s().memlet.century = century;
    // Whatever the record area held there before, the mark is the file's.
    s().memlet.current_memlet.load(memlet_bytes({"000001", "20:20", "", "202020", "20"}));
    s().memlet.last_memlet_number.assign("000001");
    update_control_record(s());
    ASSERT_TRUE(s().memlet.memlet_status.ok());
    const auto recs = run.records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0], control_record_bytes("000001", century));
    // The mark sits at offsets 12 and 13, right behind the key and the last number: 20 for c20,
    // two spaces for c19.
    EXPECT_EQ(recs[0].substr(12, 2), century == Century::c20 ? "20" : "  ");
    EXPECT_EQ(century_of_control_record(recs[0]), century);
  }
}

// With no record under 000000 the update shows the error, takes one key and then writes the record
// as a new one. It lands before 000004, which had been first in the file.
TEST_F(MemletFileTest, MissingControlRecordIsReportedAtTopLeftThenWritten) {
  const MemletValues m{"000004", "", "", "010188", "x"};
  open_raw({memlet_bytes(m)});
  s().memlet.current_memlet.load(memlet_bytes(m));
  s().memlet.last_memlet_number.assign("000004");
  console().type("k");

  update_control_record(s());

  EXPECT_EQ(screen().text(1, 1, 23), "ERROR ON CONTROL RECORD");
  expect_all_keys_used();
  const auto recs = run.records();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0], control_record_bytes("000004"));
}

struct MeasureCase {
  const char* name;
  std::string buffer;
  int length;
};

void PrintTo(const MeasureCase& c, std::ostream* os) { *os << c.name; }

class MeasureTest : public ::testing::TestWithParam<MeasureCase> {};

// Trailing spaces do not count, but leading and inner ones do: 100 spaces and z measure 101, and
// a, 200 spaces and b measure 202.
TEST_P(MeasureTest, LengthIsPositionOfLastNonSpace) {
  Field<400> buffer(GetParam().buffer);
  EXPECT_EQ(measure_description(buffer), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeasureTest,
    ::testing::Values(MeasureCase{"ThreeLetters", "abc", 3},
                      MeasureCase{"Full", std::string(399, 'x') + "y", 400},
                      MeasureCase{"OnlyLineThreeColumnOne", std::string(100, ' ') + "z", 101},
                      MeasureCase{"InnerSpacesKept", "a" + std::string(200, ' ') + "b", 202},
                      MeasureCase{"AllSpaces", "", 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(MemletFileTest, PackedRecordsAreStoredWithTheirExactLength) {
  run.open_memlets({});
  struct {
    const char* number;
    std::string description;
    std::size_t length;
  } cases[] = {{"000001", "abc", 32}, {"000002", std::string(400, '#'), 429}, {"000003", "q", 30}};
  // Leftovers of a longer description behind the new one must not be stored.
  s().memlet.current_memlet.description.fill('Z');
  // The order is measure, pack, write: the measured length goes into pack_description, which
  // returns the size of the whole record, and write_memlet stores that many bytes. So abc gives 29
  // + 3 = 32 and a full description 29 + 400 = 429.
  for (const auto& c : cases) {
    s().memlet.current_memlet.memlet_number.assign(c.number);
    s().memlet.description_buffer.assign(c.description);
    const std::size_t n = pack_description(s(), measure_description(s()));
    EXPECT_EQ(n, c.length);
    ASSERT_TRUE(write_memlet(s(), n).ok());
  }
  const auto recs = run.records();
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[1].size(), 32u);
  EXPECT_EQ(recs[1].substr(26), "003abc");
  EXPECT_EQ(recs[2].size(), 429u);
  EXPECT_EQ(recs[2].substr(26, 3), "400");
  EXPECT_EQ(recs[3].substr(26), "001q");
}

struct WrapCase {
  const char* before;
  const char* plus_one;
  const char* minus_one;
};

void PrintTo(const WrapCase& c, std::ostream* os) {
  *os << "before=" << ::testing::PrintToString(c.before)
      << ", " << "plus_one=" << ::testing::PrintToString(c.plus_one)
      << ", " << "minus_one=" << ::testing::PrintToString(c.minus_one);
}

class DecimalWrapTest : public ::testing::TestWithParam<WrapCase> {};

// Both functions change their field in place, so each gets its own copy of the starting digits.
// Borrows run through, as in 000100 to 000099, and a carry out of the sixth digit is dropped, as
// in 999999 to 000000.
TEST_P(DecimalWrapTest, WorksOnTheDigits) {
  Field<6> up(GetParam().before), down(GetParam().before);
  add_one(up);
  subtract_one(down);
  EXPECT_EQ(up.str(), GetParam().plus_one);
  EXPECT_EQ(down.str(), GetParam().minus_one);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecimalWrapTest,
                         ::testing::Values(WrapCase{"000009", "000010", "000008"},
                                           WrapCase{"000100", "000101", "000099"},
                                           WrapCase{"999999", "000000", "999998"},
                                           WrapCase{"000001", "000002", "000000"},
                                           // The magnitude is kept below zero.
                                           WrapCase{"000000", "000001", "000001"},
                                           // A blank field counts as 000000.
                                           WrapCase{"      ", "000001", "000001"}),
                         [](const auto& info) { return "From" + name_part(info.param.before); });

// The area is filled with X first, so that a byte the read leaves alone would show. The record
// takes 32 of the 429 bytes; the other 397 must become spaces, or the end of a longer memlet read
// earlier would hang behind a shorter one.
TEST_F(MemletFileTest, ReadFillsTheAreaBehindTheRecordWithSpaces) {
  run.open_memlets({{"000005", "", "", "010187", "abc"}});
  s().memlet.current_memlet.fill('X');
  s().memlet.current_memlet.memlet_number.assign("000005");
  ASSERT_TRUE(read_memlet(s()).ok());
  EXPECT_EQ(s().memlet.found_flag, 'Y');
  EXPECT_EQ(s().memlet.current_memlet.record(32), memlet_bytes({"000005", "", "", "010187", "abc"}));
  EXPECT_EQ(std::string(s().memlet.current_memlet.bytes() + 32, 429 - 32), std::string(429 - 32, ' '));
}

TEST_F(MemletFileTest, ReadOfMissingKeyPreparesMessageAndKeepsAreaAndPosition) {
  run.open_memlets(three_memlets());
  s().memlet.current_memlet.memlet_number.assign("000003");
  ASSERT_TRUE(read_memlet(s()).ok());
  // The good read has set the flag to Y. Putting it back to N lets the check below show that a
  // failed read does not set it.
  s().memlet.found_flag = 'N';
  s().screen.message_text.assign("before");
  s().memlet.current_memlet.memlet_number.assign("000005");
  const std::string area(s().memlet.current_memlet.bytes(), 429);

  EXPECT_EQ(read_memlet(s()), status::not_found);
  EXPECT_EQ(s().memlet.found_flag, 'N');
  EXPECT_EQ(std::string(s().memlet.current_memlet.bytes(), 429), area);
  EXPECT_EQ(s().screen.message_text.str(), padded("MEMLET RECORD DOES NOT EXIST"));
  EXPECT_EQ(message_line(), std::string(52, ' ')) << "prepared, not shown";
  // The failed read left the position behind 3.
  ASSERT_TRUE(read_next_memlet(s()).ok());
  EXPECT_EQ(s().memlet.current_memlet.memlet_number.str(), "000008");
}

TEST_F(MemletFileTest, ReadNextFromControlRecordToEndOfFileAndBeyond) {
  run.open_memlets(three_memlets());  // the control record was read last
  std::vector<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(read_next_memlet(s()).ok());
    seen.push_back(s().memlet.current_memlet.memlet_number.str());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"000003", "000008", "000012"}));
  EXPECT_EQ(s().memlet.end_of_file_flag, 'N');
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(read_next_memlet(s()).end_of_file());
    EXPECT_EQ(s().memlet.end_of_file_flag, 'Y');
    // Without this reset the next round would pass on the old Y, even if the read no longer set
    // the flag.
    s().memlet.end_of_file_flag = 'N';
    EXPECT_EQ(s().memlet.current_memlet.memlet_number.str(), "000012") << "keeps the last record read";
  }
  // A start brings the walk back.
  s().memlet.current_memlet.memlet_number.assign("000000");
  ASSERT_TRUE(start_memlet_greater(s()).ok());
  ASSERT_TRUE(read_next_memlet(s()).ok());
  EXPECT_EQ(s().memlet.current_memlet.memlet_number.str(), "000003");
}

// The control record's own number is not greater than 000000, so the start finds nothing, and the
// read after the failed start reports the end of the file rather than the control record.
TEST_F(MemletFileTest, StartGreaterOnControlRecordOnlyFailsAndReadNextIsAtEnd) {
  run.open_memlets({});
  s().memlet.current_memlet.memlet_number.assign("000000");
  EXPECT_EQ(start_memlet_greater(s()), status::not_found);
  EXPECT_TRUE(read_next_memlet(s()).end_of_file());
  EXPECT_EQ(s().memlet.end_of_file_flag, 'Y');
}

// A loop that deletes while it reads needs this: once 000008 is read and removed, the next read
// must give 000012, neither skipping it nor starting over.
TEST_F(MemletFileTest, DeletingTheRecordReadLastKeepsThePlace) {
  run.open_memlets(three_memlets());
  s().memlet.current_memlet.memlet_number.assign("000008");
  ASSERT_TRUE(read_memlet(s()).ok());
  ASSERT_TRUE(delete_memlet_record(s()).ok());
  ASSERT_TRUE(read_next_memlet(s()).ok());
  EXPECT_EQ(s().memlet.current_memlet.memlet_number.str(), "000012");
}

// The new record is longer than the stored one, yet the position must stay behind 000003, so that
// the next read gives 000008 and not the replaced record again.
TEST_F(MemletFileTest, ReplaceKeepsThePlaceBehindTheRecord) {
  run.open_memlets(three_memlets());
  s().memlet.current_memlet.memlet_number.assign("000003");
  ASSERT_TRUE(read_memlet(s()).ok());
  s().memlet.description_buffer.assign("Three, longer now");
  ASSERT_TRUE(replace_memlet(s(), pack_description(s(), measure_description(s()))).ok());
  ASSERT_TRUE(read_next_memlet(s()).ok());
  EXPECT_EQ(s().memlet.current_memlet.memlet_number.str(), "000008");
  EXPECT_EQ(run.records()[1].substr(26), "017Three, longer now");
}

// 400 is the size of the description field, so taking it as the upper limit keeps a damaged length
// from reaching past the field. 000 is a proper number and stays 0, while blanks or 1A3 give 400.
TEST(StoredDescriptionLength, OutOfRangeOrNotANumberCountsAs400) {
  MemletRecord r;
  for (auto [text, n] : std::vector<std::pair<const char*, int>>{
           {"013", 13}, {"400", 400}, {"401", 400}, {"999", 400}, {"   ", 400}, {"1A3", 400}, {"000", 0}}) {
    r.description_length.assign(text);
    EXPECT_EQ(stored_description_length(r), n) << text;
  }
}

}  // namespace
}  // namespace gm::test
