#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool/dump_format.h"
#include "tool/memlet_check.h"
#include "support/tool_files.h"

namespace gm::tool::testing {
namespace {

// A memlet of 09:30 every 25 December with this description.
std::string memlet_with(const std::string& description) {
  char len[8];
  std::snprintf(len, sizeof len, "%03zu", description.size());
  return "000042" "09:30" "    " "1225^^" "     " + std::string(len) + description;
}

// Plain runs are found many bytes at a time; a byte that ends one must be
// seen wherever it stands: at every place of a line, either side of each
// 8 and 16 byte boundary, and as the first and last of a description line.
TEST(DumpParse, SpecialByteAnywhereInALineComesBackAsItWas) {
  const std::vector<std::string> specials = {"\\", "\x7F", "\x80", "\x82", "\xC4", "\xFF",
                                             "\\\\", "\x82\x81", "\\\x7F"};
  for (const std::string& special : specials) {
    for (std::size_t at = 0; at + special.size() <= 50; ++at) {
      for (const std::size_t line : {0, 1, 7}) {
        std::string description(line * 50 + 50, 'a');
        description.replace(line * 50 + at, special.size(), special);
        const std::string record = memlet_with(description);
        std::string back, problem;
        ASSERT_TRUE(parse_dump_line(dump_line(record), dump_version, back, problem))
            << escape_field(special) << " at " << at << ": " << problem;
        ASSERT_EQ(back, record) << escape_field(special) << " at " << at << " of line " << line;
      }
    }
  }
}

// Raw bytes a dump never holds are refused wherever they stand, as the
// byte-by-byte reading refused them.
TEST(DumpParse, RawBadByteAnywhereIsRefused) {
  struct Case {
    std::string bytes, message;
  };
  const std::vector<Case> cases = {{"\x01", "raw control byte"},
                                   {"\x1F", "raw control byte"},
                                   {"\x7F", "raw control byte"},
                                   {"\xFF", "not valid UTF-8"},
                                   {"\xC3", "not valid UTF-8"},
                                   {"\\q", "bad escape"},
                                   {"\\x4", "bad escape"}};
  for (const Case& c : cases) {
    for (std::size_t at = 0; at + c.bytes.size() <= 40; ++at) {
      std::string text(40, 'b');
      text.replace(at, c.bytes.size(), c.bytes);
      const std::string line = "000001\t-\t-\t^^/^^/^^\t" + text + "\t\t\t\t\t\t\t";
      std::string record, problem;
      EXPECT_FALSE(parse_dump_line(line, dump_version, record, problem)) << at;
      EXPECT_NE(problem.find("description line 1"), std::string::npos) << at << ": " << problem;
      EXPECT_NE(problem.find(c.message), std::string::npos) << at << ": " << problem;
    }
  }
}

// Load takes a record exactly when the full field check takes it: the
// common forms are checked in their places first, everything else by the
// full check, and the two must never disagree.
TEST(DumpParse, LoadTakesARecordExactlyWhenTheFieldCheckDoes) {
  const std::string base = memlet_with("text");
  auto agrees = [](const std::string& record) {
    std::string back, problem;
    const bool taken = parse_dump_line(dump_line(record), dump_version, back, problem);
    const bool good = check_memlet_record(record).empty();
    EXPECT_EQ(taken, good) << escape_field(record.substr(0, 29)) << ": " << problem;
    if (taken && good) {
      EXPECT_EQ(back, record);
    }
  };
  // Every time of five characters from these, and the blank time.
  const std::string time_chars = "0124569: A";
  std::string time(5, ' ');
  for (int n = 0; n < 100000; ++n) {
    int v = n;
    for (int i = 0; i < 5; ++i, v /= 10) time[static_cast<std::size_t>(i)] = time_chars[static_cast<std::size_t>(v % 10)];
    std::string r = base;
    r.replace(6, 5, time);
    agrees(r);
  }
  for (const char* week : {"MON", "SUN", "WED", "MOM", "mon", "   ", "XYZ"})
    for (const char w : std::string("0123456^ x")) {
      std::string r = base;
      r.replace(11, 3, week);
      r[14] = w;
      agrees(r);
    }
  const std::vector<std::string> parts = {"00", "01", "09", "12", "13", "29", "31", "32", "85", "86",
                                          "99", "^^", "^1", "1^", "0A", " 1", "1 ", "  ", "\x01" "1"};
  for (std::size_t where : {15, 17, 19})
    for (const std::string& part : parts) {
      std::string r = base;
      r.replace(where, 2, part);
      agrees(r);
    }
  for (const char* number : {"000000", "000001", "999999", "00000A", " 00001", "-00001"}) {
    std::string r = base;
    r.replace(0, 6, number);
    agrees(r);
  }
  // A control character reaches the description only through an escape.
  agrees(memlet_with("tab\there"));
  agrees(memlet_with("bell\x07"));
}

}  // namespace
}  // namespace gm::tool::testing
