// A memlet file written by something other than the program, with ESC,
// BEL, CR and LF in the number, the time and the description: everything
// the tool writes for people shows them as their code page 437 glyphs, as
// the printed report does; only the dump keeps them, as \xHH.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fakes.h"
#include "support/tool_files.h"

namespace gm::tool::testing {
namespace {

// The glyphs of ESC, BEL, CR and LF in UTF-8: ← • ♪ ◙.
const std::string esc = "\xE2\x86\x90", bel = "\xE2\x80\xA2", cr = "\xE2\x99\xAA", lf = "\xE2\x97\x99";

std::string record(std::string_view fixed, std::string_view description) {
  char length[8];
  std::snprintf(length, sizeof length, "%03zu", description.size());
  return std::string(fixed) + length + std::string(description);
}

class CraftedBytes : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(files, "M.DAT",
               {make_control_record("000009"),
                // A number with all four, above "000000" in key order.
                record("01\x1B\x07\r\n" "09:30" "    " "^^^^^^" "     ", "Crafted number"),
                // A too-short record, also numbered with them.
                "02\x1B\x07\r\n" "short",
                record("000002" "\x1B[2J\x07" "    " "^^^^^^" "     ", "Ring\x07 \x1B[31mred\r\nX-INJECTED:1"),
                // A time with the separator in its place, which iCalendar keeps aside.
                record("000003" "\r\n:\x1B\x07" "    " "^^^^^^" "     ", "Odd time")});
  }

  // Text for a terminal: no control byte but the line end.
  static void expect_no_control_byte(const std::string& text, const char* what) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      ASSERT_TRUE(c == '\n' || (c >= 32 && c != 127)) << what << ": byte " << int(c) << " at " << i << "\n" << text;
    }
  }

  test::TempDir dir;
  PosixFileLayer files;
};

TEST_F(CraftedBytes, AgendaShowsNumberTimeAndDescriptionBytesAsGlyphs) {
  const Result report = run(files, {"agenda", "--from", "2026-12-23", "M.DAT"});
  ASSERT_EQ(report.code, 0) << report.err;
  expect_no_control_byte(report.out, "report");
  EXPECT_NE(report.out.find("\n(1" + esc + bel + cr + lf + ")          9:30   Crafted number\n"), std::string::npos)
      << report.out;
  EXPECT_NE(report.out.find("\n    (2)         " + esc + "[2J" + bel + "   Ring" + bel + " " + esc + "[31mred" + cr + lf +
                            "X-INJECTED:1\n"),
            std::string::npos)
      << report.out;

  const Result brief = run(files, {"agenda", "--from", "2026-12-23", "--brief", "M.DAT"});
  ASSERT_EQ(brief.code, 0) << brief.err;
  expect_no_control_byte(brief.out, "brief");
  EXPECT_NE(brief.out.find(esc + "[2J" + bel + "  Ring" + bel), std::string::npos) << brief.out;
  EXPECT_NE(brief.out.find(cr + lf + ":" + esc + bel + "  Odd time\n"), std::string::npos) << brief.out;
}

TEST_F(CraftedBytes, VerifyNamesTheBytesAsGlyphs) {
  const Result r = run(files, {"verify", "M.DAT"});
  EXPECT_EQ(r.code, 1);
  expect_no_control_byte(r.out, "verify");
  expect_no_control_byte(r.err, "verify's errors");
  EXPECT_NE(r.out.find("(key 01" + esc + bel + cr + lf + "): number \"01" + esc + bel + cr + lf + "\" is not"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("(key 000002): time \"" + esc + "[2J" + bel + "\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("control character \"" + bel + "\" (code 7) at position 5"), std::string::npos) << r.out;

  // The control record's last number, shown in the summary and in the
  // problem of a number above it.
  write_file(files, "C.DAT",
             {"000000" "0\x1B\x07\r\n0" + std::string(14, ' ') + "001 ",
              record("000001" "09:30" "    " "^^^^^^" "     ", "x")});
  const Result c = run(files, {"verify", "C.DAT"});
  EXPECT_EQ(c.code, 1);
  expect_no_control_byte(c.out, "verify of the control record");
  EXPECT_NE(c.out.find("last number \"0" + esc + bel + cr + lf + "0\" is not six digits"), std::string::npos) << c.out;
  EXPECT_NE(c.out.find("C.DAT: 1 memlets, last number given 0" + esc + bel + cr + lf + "0, "), std::string::npos)
      << c.out;
}

TEST_F(CraftedBytes, IcsTakesUidFromSixDigitsOnlyAndShowsTextBytesAsGlyphs) {
  const Result r = run(files, {"ics", "M.DAT"});
  EXPECT_EQ(r.code, 1) << "records left out for damage";
  expect_no_control_byte(r.err, "ics notes");
  EXPECT_NE(r.err.find("M.DAT: record 01" + esc + bel + cr + lf + " is not numbered with six digits; left out\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("M.DAT: record 02" + esc + bel + cr + lf + " is too short"), std::string::npos) << r.err;
  // Content lines end in CR LF, and no other control byte is anywhere.
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < r.out.size();) {
    const std::size_t end = r.out.find("\r\n", from);
    ASSERT_NE(end, std::string::npos) << "the calendar ends with CR LF";
    lines.push_back(r.out.substr(from, end - from));
    from = end + 2;
  }
  std::vector<std::string> uids;
  for (const std::string& line : lines) {
    expect_no_control_byte(line, "an ics line");
    EXPECT_FALSE(line.starts_with("X-INJECTED")) << r.out;
    if (line.starts_with("UID:")) uids.push_back(line);
  }
  EXPECT_EQ(uids, (std::vector<std::string>{"UID:000002-M.DAT@gomemlet", "UID:000003-M.DAT@gomemlet"})) << r.out;
  EXPECT_NE(r.out.find("SUMMARY:Ring" + bel + " " + esc + "[31mred" + cr + lf + "X-INJECTED:1\r\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("X-GOMEMLET-TIME:" + cr + lf + ":" + esc + bel + "\r\n"), std::string::npos) << r.out;
}

TEST_F(CraftedBytes, DumpKeepsItsEscapesAndItsNoteShowsGlyphs) {
  const Result r = run(files, {"dump", "M.DAT"});
  EXPECT_EQ(r.code, 1) << "a record left out";
  EXPECT_NE(r.out.find("\n01\\x1B\\x07\\x0D\\x0A\t09:30\t"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\t\\x1B[2J\\x07\t"), std::string::npos) << r.out;
  expect_no_control_byte(r.err, "dump's notes");
  EXPECT_NE(r.err.find("record 02" + esc + bel + cr + lf + " is too short"), std::string::npos) << r.err;
}

// load's problems with a dump name what they found without sending it: a
// control byte as its glyph, a C1 control character by its code alone.
TEST_F(CraftedBytes, LoadNamesBadInputWithoutSendingControlBytes) {
  struct Case {
    std::string dump, said;
  };
  const std::vector<Case> cases = {
      {"GO-MEMLET DUMP \x1B LAST 000009\n", "line 1: dump version " + esc + " is not known"},
      {"GO-MEMLET DUMP 2 LAST 000009\n000001\t\\x1B[2J\\x07\t-\t^^/^^/^^\tx\t\t\t\t\t\t\t\n",
       "line 2: time \"" + esc + "[2J" + bel + "\" is not"},
      {"GO-MEMLET DUMP 2 LAST 000009\n000001\t-\t-\t^^/^^/^^\tCSI \xC2\x9B" "31m\t\t\t\t\t\t\t\n",
       "line 2: description line 1: the character (U+009B) has no code page 437 form"},
  };
  for (const Case& c : cases) {
    const Result r = run(files, {"load", "NEW.DAT"}, c.dump);
    EXPECT_EQ(r.code, 1) << r.err;
    expect_no_control_byte(r.err, "load's problems");
    EXPECT_EQ(r.err.find("\xC2\x9B"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace gm::tool::testing
