#include <gtest/gtest.h>

#include <random>

#include "support/fakes.h"
#include "tool_files.h"
#include "tool/dump_format.h"

namespace gm::tool::testing {
namespace {

class DumpLoad : public ::testing::Test {
 protected:
  test::TempDir dir;
  PosixFileLayer files;
};

TEST_F(DumpLoad, DumpLoadDumpGivesTheSameTextAndRecords) {
  std::mt19937 rng(42);
  std::vector<std::string> records{make_control_record("000400")};
  for (int n = 1; n <= 300; ++n)
    if (rng() % 4 != 0) records.push_back(random_memlet(rng, n));
  // Every byte from 32 to 255 in one description, and the longest one.
  std::string all;
  for (int c = 32; c < 256; ++c) all += static_cast<char>(c);
  records.push_back("000350     " "    " "^^^^^^" "     " + std::to_string(all.size()) + all);
  records.push_back("000351" "09:00" "FRI^" "^^13^^" "     " "400" + std::string(399, '\\') + "\xFF");
  write_file(files, "A.DAT", records);

  const Result first = run(files, {"dump", "A.DAT"});
  ASSERT_EQ(first.code, 0) << first.err;
  const Result load = run(files, {"load", "B.DAT"}, first.out);
  ASSERT_EQ(load.code, 0) << load.err;
  const Result second = run(files, {"dump", "B.DAT"});
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(second.out, first.out);

  // The records themselves came back byte for byte.
  KeyedFile b(files, Durability::scratch);
  ASSERT_TRUE(b.open_input("B.DAT", memlet_key_length).ok());
  std::string r;
  std::vector<std::string> got;
  ASSERT_TRUE(b.start_not_less("000000").ok());
  while (b.read_next(r).ok()) got.push_back(r);
  ASSERT_EQ(got.size(), records.size());
  EXPECT_EQ(got[0], make_control_record("000400"));
  for (std::size_t i = 1; i < records.size(); ++i) EXPECT_EQ(got[i], records[i]) << i;
  // The dump itself is plain printable ASCII.
  for (char c : first.out)
    ASSERT_TRUE(c == '\n' || c == '\t' || (c >= 32 && c < 127)) << static_cast<int>(c);
}

TEST_F(DumpLoad, DumpLineIsTheDocumentedForm) {
  const std::string record = "000012" "09:30" "MON2" "12^^87" "     " "056" "Dentist\\ \x81" +
                             std::string(40, ' ') + "line 2";
  EXPECT_EQ(dump_line(record), "000012\t09:30\tMON2\t12/^^/87\tDentist\\\\ \\x81\tline 2\t\t\t\t\t\t");
  const std::string untimed = "000013" "     " "    " "^^^^^^" "     " "001" "x";
  EXPECT_EQ(dump_line(untimed), "000013\t-\t-\t^^/^^/^^\tx\t\t\t\t\t\t\t");
  EXPECT_EQ(dump_header("000013"), "GO-MEMLET DUMP 1 LAST 000013");
}

TEST_F(DumpLoad, BadLinesAreReportedByNumberAndNothingIsWritten) {
  const std::string good = "000001\t09:30\tMON2\t12/25/^^\tgood\t\t\t\t\t\t\t";
  const std::string dump = "GO-MEMLET DUMP 1 LAST 000009\n" + good + "\n" +
                           "000002\t25:00\t-\t12/25/^^\tbad time\t\t\t\t\t\t\t\n" +    // line 3
                           "000003\t-\tMON6\t12/25/^^\tbad week\t\t\t\t\t\t\t\n" +     // line 4
                           "000004\t-\t-\t13/25/^^\tbad month\t\t\t\t\t\t\t\n" +       // line 5
                           "000005\t-\t-\t12/25/85\tbad year\t\t\t\t\t\t\t\n" +        // line 6
                           "000006\t-\t-\t12/25/^^\t\t\t\t\t\t\t\t\n" +                // line 7: empty
                           good + "\n" +                                                // line 8: twice
                           "000010\t-\t-\t12/25/^^\tabove last\t\t\t\t\t\t\t\n" +      // line 9
                           "000011\t-\t-\t12/25/^^\tbad \\q escape\t\t\t\t\t\t\t\n" +  // line 10
                           "000012\t-\t-\t12/25/^^\t" + std::string(51, 'x') + "\t\t\t\t\t\t\t\n" +  // 11
                           "000013\t-\t-\t12/25/^^\ttoo few fields\n";                  // line 12
  const Result r = run(files, {"load", "NEW.DAT"}, dump);
  EXPECT_EQ(r.code, 1);
  for (int line = 3; line <= 12; ++line)
    EXPECT_NE(r.err.find("line " + std::to_string(line) + ":"), std::string::npos) << line << "\n" << r.err;
  EXPECT_EQ(r.err.find("line 2:"), std::string::npos) << r.err;
  EXPECT_FALSE(test::TempDir::exists("NEW.DAT"));
}

TEST_F(DumpLoad, MissingOrBadHeaderIsRefused) {
  EXPECT_EQ(run(files, {"load", "NEW.DAT"}, "").code, 1);
  const Result r = run(files, {"load", "NEW.DAT"}, "000001\t-\t-\t12/25/^^\tx\t\t\t\t\t\t\t\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("line 1:"), std::string::npos);
  EXPECT_FALSE(test::TempDir::exists("NEW.DAT"));
}

TEST_F(DumpLoad, LoadNeverTouchesAnExistingFile) {
  test::TempDir::write_file("OLD.DAT", "precious");
  const Result r = run(files, {"load", "OLD.DAT"}, "GO-MEMLET DUMP 1 LAST 000000\n");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(test::TempDir::read_file("OLD.DAT"), "precious");
}

TEST_F(DumpLoad, HeaderOnlyMakesAFileWithItsControlRecord) {
  ASSERT_EQ(run(files, {"load", "NEW.DAT"}, "GO-MEMLET DUMP 1 LAST 000077\n").code, 0);
  const Result r = run(files, {"dump", "NEW.DAT"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "GO-MEMLET DUMP 1 LAST 000077\n");
  EXPECT_EQ(run(files, {"verify", "NEW.DAT"}).code, 0);
}

TEST_F(DumpLoad, DumpOfAMissingOrHeldFileFailsWithTwo) {
  EXPECT_EQ(run(files, {"dump", "NONE.DAT"}).code, 2);
  write_file(files, "A.DAT", {make_control_record("000000")});
  KeyedFile held(files, Durability::synced);
  ASSERT_TRUE(held.open_io("A.DAT", memlet_key_length).ok());
  const Result r = run(files, {"dump", "A.DAT"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("in use"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace gm::tool::testing
