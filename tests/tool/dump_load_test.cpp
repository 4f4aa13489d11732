/*
 * Tests the text dump of a memlet file and the load that turns such text back into a file. Most
 * tests put records on disk with write_file or hand dump text to run as the command's input, then
 * compare the exit code, the messages and what is on disk afterwards. Round trips chain the two
 * commands, so the output of one dump is the input of the next load. Refusals follow one split: 1
 * when the dump text is bad, 2 when the file named cannot be used. A refused text must also leave
 * no file behind, which is why those tests look for NEW.DAT at the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "support/fakes.h"
#include "support/tool_files.h"
#include "platform/cp437.h"
#include "tool/dump_format.h"

namespace gm::tool::testing {
namespace {

// The tests use bare relative names, even with plain mkdir and symlink, and find the results
// through TempDir's static calls. That works only while dir exists, so it is declared first: it is
// built before files and destroyed after it.
class DumpLoad : public ::testing::Test {
 protected:
  test::TempDir dir;
  PosixFileLayer files;
};

TEST_F(DumpLoad, DumpLoadDumpGivesTheSameTextAndRecords) {
  // A fixed seed makes the same records on every run. About one number in four is skipped, so the
  // file has gaps in its keys. Records are added in rising key order, because the comparison at
  // the end is by position against a read in key order.
  std::mt19937 rng(42);
  std::vector<std::string> records{make_control_record("000400")};
  for (int n = 1; n <= 300; ++n)
    if (rng() % 4 != 0) records.push_back(random_memlet(rng, n));
  // Every byte from 32 to 255 in one description, and the longest one.
  std::string all;
  for (int c = 32; c < 256; ++c) all += static_cast<char>(c);
  // The length field is three digits wide. Bytes 32 to 255 are 224 bytes, so to_string fills it
  // without padding; a range of fewer than 100 bytes would need leading zeros.
  records.push_back("000350     " "    " "^^^^^^" "     " + std::to_string(all.size()) + all);
  // 399 backslashes and one \xFF make 400 bytes, which fills all eight description lines of 50.
  // Each backslash is doubled in the dump, so this is also a case where the text is much longer
  // than the field it stands for.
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
  // The control record has the key 000000, so starting there returns it first and the memlets
  // follow from index 1.
  ASSERT_TRUE(b.start_not_less("000000").ok());
  while (b.read_next(r).ok()) got.push_back(r);
  ASSERT_EQ(got.size(), records.size());
  EXPECT_EQ(got[0], make_control_record("000400"));
  for (std::size_t i = 1; i < records.size(); ++i) EXPECT_EQ(got[i], records[i]) << i;
  // The dump itself is UTF-8 text with no control character but the tab
  // and the line end.
  const std::string_view text = first.out;
  // Steps by whole characters, not bytes. The ASSERT on decoding leaves the test at once, so the
  // loop cannot stand still on a used of 0.
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    std::size_t used = 0;
    ASSERT_TRUE(decode_utf8(text.substr(i), cp, used)) << "at byte " << i;
    ASSERT_TRUE(cp == '\n' || cp == '\t' || (cp >= 32 && cp != 127)) << "U+" << std::hex << unsigned(cp);
    i += used;
  }
}

TEST_F(DumpLoad, DumpLineIsTheDocumentedForm) {
  const std::string record = "000012" "09:30" "MON2" "12^^87" "     " "056" "Dentist\\ \x81" +
                             std::string(40, ' ') + "line 2";
  EXPECT_EQ(dump_line(record), "000012\t09:30\tMON2\t12/^^/87\tDentist\\\\ \xC3\xBC\tline 2\t\t\t\t\t\t");
  const std::string untimed = "000013" "     " "    " "^^^^^^" "     " "001" "x";
  // A blank time or week is dumped as "-", while an open date keeps its ^^ marks. The empty
  // description lines keep their tabs, so a line has twelve fields however short the text is.
  EXPECT_EQ(dump_line(untimed), "000013\t-\t-\t^^/^^/^^\tx\t\t\t\t\t\t\t");
  EXPECT_EQ(dump_header("000013"), "GO-MEMLET DUMP 2 LAST 000013");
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

TEST_F(DumpLoad, NumberGivenTwiceNamesTheLineItWasFirstOn) {
  // Numbers at either side of where the table of first lines is cut, and
  // the highest.
  std::string dump = "GO-MEMLET DUMP 2 LAST 999999\n";
  for (const char* n : {"000001", "004095", "004096", "999999", "004096", "999999", "004095"})
    dump += std::string(n) + "\t-\t-\t12/25/^^\tx\t\t\t\t\t\t\t\n";
  const Result r = run(files, {"load", "NEW.DAT"}, dump);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("line 6: memlet 004096 is also on line 4"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("line 7: memlet 999999 is also on line 5"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("line 8: memlet 004095 is also on line 3"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("3 bad lines"), std::string::npos) << r.err;
  EXPECT_FALSE(test::TempDir::exists("NEW.DAT"));
}

// é ü ß ñ Ä and box lines, as code page 437 bytes and as UTF-8.
const std::string cp437_text = "Caf\x82 M\x81ller Stra\xE1" "e Espa\xA4" "a \x8E" "rger \xC9\xCD\xBB\xB3";
// The literals are split before "e" and "a" because these are hex digits: "\x9Fe" would be read as
// one longer escape.
const std::string utf8_text =
    "Caf\xC3\xA9 M\xC3\xBCller Stra\xC3\x9F" "e Espa\xC3\xB1" "a \xC3\x84" "rger \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x94\x82";

// The memlets of a file without its control record, so a file loaded from one memlet line gives a
// list of one.
std::vector<std::string> stored(FileLayer& files, const std::string& name) {
  return records_in(files, name, false);
}

// A line cut where one piece of input ends and the next begins, and a
// line far longer than its field: each counted and checked as it is.
TEST_F(DumpLoad, LinesAcrossPiecesOfInputKeepTheirNumbers) {
  std::string dump = "GO-MEMLET DUMP 2 LAST 099999\n";
  // Each line is 128 bytes and the header 29, so line starts never fall on a multiple of 128. A
  // cut at 2^18 bytes lands 99 bytes into the line of memlet 2048, in the middle of its second
  // text.
  for (int n = 1; n <= 3000; ++n) {
    char number[8];
    std::snprintf(number, sizeof number, "%06d", n);
    const std::string text(50, static_cast<char>('a' + n % 26));
    dump += std::string(number) + "\t-\t-\t12/25/^^\t" + text + "\t" + text + "\t\t\t\t\t\t\n";
  }
  ASSERT_GT(dump.size(), std::size_t{1} << 18);  // more than one piece of input
  const Result good = run(files, {"load", "GOOD.DAT"}, dump);
  ASSERT_EQ(good.code, 0) << good.err;
  EXPECT_EQ(stored(files, "GOOD.DAT").size(), 3000u);
  dump += "003001\t-\t-\t12/25/^^\t" + std::string(1600, 'x') + "\t\t\t\t\t\t\t\n";
  dump += "003001\t-\t-\t12/25/^^\tfine\t\t\t\t\t\t\t";  // no line end
  const Result r = run(files, {"load", "NEW.DAT"}, dump);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("line 3002: description line 1 is longer than 50 characters"), std::string::npos) << r.err.substr(0, 200);
  EXPECT_NE(r.err.find("1 bad lines"), std::string::npos) << r.err.substr(0, 200);
  EXPECT_EQ(r.err.find("line 3003"), std::string::npos) << r.err.substr(0, 200);
  EXPECT_FALSE(test::TempDir::exists("NEW.DAT"));
}

TEST_F(DumpLoad, TextIsUtf8BothWaysAndVersionOneStillLoads) {
  const std::string record = "000005" "     " "    " "^^^^^^" "     " "0" + std::to_string(cp437_text.size()) + cp437_text;
  write_file(files, "A.DAT", {make_control_record("000009"), record});
  const Result dump = run(files, {"dump", "A.DAT"});
  ASSERT_EQ(dump.code, 0) << dump.err;
  EXPECT_EQ(dump.out, "GO-MEMLET DUMP 2 LAST 000009\n000005\t-\t-\t^^/^^/^^\t" + utf8_text + "\t\t\t\t\t\t\t\n");

  // Typed by hand in UTF-8, the same text loads as the same bytes.
  const Result load = run(files, {"load", "B.DAT"},
                          "GO-MEMLET DUMP 2 LAST 000009\n000005\t-\t-\t^^/^^/^^\t" + utf8_text + "\t\t\t\t\t\t\t\n");
  ASSERT_EQ(load.code, 0) << load.err;
  EXPECT_EQ(stored(files, "B.DAT"), std::vector<std::string>{record});

  // A version 1 dump (ASCII, \xHH) still loads, to the same bytes.
  std::string v1 = "GO-MEMLET DUMP 1 LAST 000009\n000005\t-\t-\t^^/^^/^^\t";
  for (char c : cp437_text) {
    // Plain char may be signed. Without the cast a byte such as \x82 could be negative, pass as
    // less than 128 and go into the dump raw instead of as \x82.
    const auto u = static_cast<unsigned char>(c);
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", u);
    v1 += u < 128 ? std::string(1, c) : std::string(hex);
  }
  v1 += "\t\t\t\t\t\t\t\n";
  const Result old = run(files, {"load", "C.DAT"}, v1);
  ASSERT_EQ(old.code, 0) << old.err;
  EXPECT_EQ(stored(files, "C.DAT"), std::vector<std::string>{record});
}

TEST_F(DumpLoad, CharacterWithoutCodePage437FormIsRefusedByLine) {
  struct Case {
    std::string header, text, message;
  };
  const std::vector<Case> cases = {
      {"GO-MEMLET DUMP 2", "price 5 \xE2\x82\xAC", "description line 1: the character \"\xE2\x82\xAC\" (U+20AC) has no code page 437 form"},
      {"GO-MEMLET DUMP 2", "\xE6\x97\xA5 day", "(U+65E5) has no code page 437 form"},
      {"GO-MEMLET DUMP 2", "bad \xFF byte", "not valid UTF-8"},
      {"GO-MEMLET DUMP 2", "cut \xC3", "not valid UTF-8"},
      {"GO-MEMLET DUMP 2", "overlong \xC0\xAF", "not valid UTF-8"},
      {"GO-MEMLET DUMP 1", "utf-8 in version 1 \xC3\xA9", "raw control byte"},
      {"GO-MEMLET DUMP 4", "x", "version 4 is not known"},
  };
  for (const Case& c : cases) {
    const std::string dump = c.header + " LAST 000009\n000001\t-\t-\t^^/^^/^^\tfine\t\t\t\t\t\t\t\n"
                             "000002\t-\t-\t^^/^^/^^\t" + c.text + "\t\t\t\t\t\t\t\n";
    const Result r = run(files, {"load", "NEW.DAT"}, dump);
    EXPECT_EQ(r.code, 1) << c.text;
    const std::string where = c.header.ends_with("4") ? "line 1: " : "line 3: ";
    EXPECT_NE(r.err.find(where), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(test::TempDir::exists("NEW.DAT"));
  }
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

// A memlet file under the name of one of the program's own files would be
// overwritten, appended to or read as text by the program.
TEST_F(DumpLoad, LoadRefusesTheNamesOfTheProgramsOwnFiles) {
  // The dump itself is valid, so a refusal below can only come from the name.
  const std::string dump = "GO-MEMLET DUMP 2 LAST 000000\n";
  ::mkdir("sub", 0755);
  test::TempDir::write_file("GOMEMLET.HLP", "help\r\n");
  ::symlink("PRN", "LINK.DAT");
  // The name counts wherever it leads: in a subdirectory, and through a link whose target does not
  // exist yet.
  for (const std::string name : {"GOMEMLET.WRK", "GOMEMLET.CTL", "PRN", "sub/PRN", "LINK.DAT"}) {
    const Result r = run(files, {"load", name}, dump);
    EXPECT_EQ(r.code, 2) << name;
    EXPECT_NE(r.err.find("is the name of the program's"), std::string::npos) << name << ": " << r.err;
  }
  const Result help = run(files, {"load", "GOMEMLET.HLP"}, dump);
  EXPECT_EQ(help.code, 2);
  EXPECT_EQ(test::TempDir::read_file("GOMEMLET.HLP"), "help\r\n");
  // Only what the test made itself may be here; a PRN would show that load wrote through the link.
  // This has to come before the two loads below, which do create files.
  EXPECT_EQ(test::TempDir::names(), (std::vector<std::string>{"GOMEMLET.HLP", "LINK.DAT", "sub"}));
  EXPECT_TRUE(std::filesystem::is_empty("sub"));
  // The names are the program's as it spells them: others are free.
  EXPECT_EQ(run(files, {"load", "prn"}, dump).code, 0);
  EXPECT_EQ(run(files, {"load", "GOMEMLET.WRK.DAT"}, dump).code, 0);
}

TEST_F(DumpLoad, HeaderOnlyMakesAFileWithItsControlRecord) {
  ASSERT_EQ(run(files, {"load", "NEW.DAT"}, "GO-MEMLET DUMP 1 LAST 000077\n").code, 0);
  const Result r = run(files, {"dump", "NEW.DAT"});
  EXPECT_EQ(r.code, 0);
  // The input was version 1, but the dump is written as version 2, and the last number is kept
  // although no memlet uses it.
  EXPECT_EQ(r.out, "GO-MEMLET DUMP 2 LAST 000077\n");
  EXPECT_EQ(run(files, {"verify", "NEW.DAT"}).code, 0);
}

TEST_F(DumpLoad, DumpOfAMissingOrHeldFileFailsWithTwo) {
  EXPECT_EQ(run(files, {"dump", "NONE.DAT"}).code, 2);
  write_file(files, "A.DAT", {make_control_record("000000")});
  // held stays open until the end of the test, so the dump meets a sound file that is already open
  // for update.
  KeyedFile held(files, Durability::synced);
  ASSERT_TRUE(held.open_io("A.DAT", memlet_key_length).ok());
  const Result r = run(files, {"dump", "A.DAT"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("in use"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace gm::tool::testing
