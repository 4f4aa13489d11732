/*
 * Checks how the name of the memlet file passes through GOMEMLET.CTL: the first line is read into
 * a 30-character field in code page 437, and writing turns that field back into UTF-8 ended by CR
 * LF. The later tests drive TextLineReader, which cuts or fills each line to the width given by
 * the caller. Files are named relative to the current directory, so each test creates its TempDir
 * before it touches one.
 */
#include "app/control_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ui/text_line_reader.h"
#include "support/fakes.h"

namespace gm::test {
namespace {

// The fill constructor of std::string repeats a single byte, so a character of two or three bytes
// has to be appended in a loop. A count of zero gives an empty string.
std::string repeat_utf8(const std::string& character, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += character;
  return out;
}

struct ControlCase {
  const char* name;
  std::string content;
  std::string remembered;  // before the fill to 30
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure instead
// of the raw bytes of the case.
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class ControlFileReading : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlFileReading, TakesTheFirstLineByItsRules) {
  const ControlCase& c = GetParam();
  TempDir dir;
  TempDir::write_file("GOMEMLET.CTL", c.content);
  // Both sides are filled to 30 characters, so a short expected name also checks the blanks after
  // it.
  EXPECT_EQ(read_control_file().str(), Field<30>(c.remembered).str());
}

// Tabs advance to the next multiple of eight: in "AB\tC" two characters are followed by six
// blanks, and C is the ninth. After 29 characters the tab fills the last place and the Z is lost.
// The case with a zero byte gives its length explicitly, since a plain literal would end at that
// byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlFileReading,
    ::testing::Values(
        ControlCase{"CrLf", "MEMLETS.DAT\r\n", "MEMLETS.DAT"},
        ControlCase{"NoLineEnd", "MEMLETS.DAT", "MEMLETS.DAT"},
        ControlCase{"OnlyTheFirstLine", "FIRST.DAT\r\nSECOND.DAT\r\n", "FIRST.DAT"},
        ControlCase{"LinuxLineEnd", "FIRST.DAT\nSECOND.DAT\n", "FIRST.DAT"},
        ControlCase{"BareCarriageReturn", "FIRST.DAT\rSECOND.DAT", "FIRST.DAT"},
        ControlCase{"EmptyFile", "", ""},
        ControlCase{"EmptyFirstLine", "\r\nSECOND.DAT\r\n", ""},
        ControlCase{"TabToNextEight", "AB\tC\r\n", "AB      C"},
        ControlCase{"TabAtStart", "\tC\r\n", "        C"},
        ControlCase{"TabOnAStop", "ABCDEFGH\tI\r\n", "ABCDEFGH        I"},
        ControlCase{"TabPastTheEnd", std::string(29, 'n') + "\tZ\r\n", std::string(29, 'n')},
        ControlCase{"EndOfFileMark", "MEM\x1a" "LETS.DAT\r\n", "MEM"},
        ControlCase{"EndOfFileMarkFirst", "\x1aMEMLETS.DAT\r\n", ""},
        ControlCase{"CutAtThirty", std::string(40, 'x') + "\r\n", std::string(30, 'x')},
        ControlCase{"HugeLineWithoutEnd", std::string(100000, 'y'), std::string(30, 'y')},
        ControlCase{"ZeroBytesKept", std::string("A\0B\r\n", 5), std::string("A\0B", 3)},
        ControlCase{"HighBytesKept", "\x81\xfe\xff\r\n", "\x81\xfe\xff"},
        ControlCase{"Utf8Name", "Caf\xC3\xA9 \xC3\xBC\xC3\x9F\xC3\xB1\xC3\x84 \xE2\x95\x94\xE2\x95\x90.DAT\r\n",
                    "Caf\x82 \x81\xE1\xA4\x8E \xC9\xCD.DAT"},
        ControlCase{"Cp437NameOfAnOlderBuild", "Caf\x82 M\x81ller \xE1\xA4\x8E.DAT\r\n", "Caf\x82 M\x81ller \xE1\xA4\x8E.DAT"},
        ControlCase{"WidthCountsCharactersNotBytes", repeat_utf8("\xC3\xA9", 40) + "\r\n", std::string(30, '\x82')},
        ControlCase{"TabAfterUtf8", "\xC3\xA9\xC3\xBC\tX\r\n", "\x82\x81      X"},
        ControlCase{"NoCodePage437Form", "\xE2\x82\xAC.DAT\r\n", "\xE2\x82\xAC.DAT"}),
    [](const auto& info) { return info.param.name; });

TEST(ControlFile, MissingOrADirectoryGivesABlankName) {
  TempDir dir;
  EXPECT_TRUE(read_control_file().is_blank());
  // Now the name exists but is a directory, which must give the same blank result as a missing
  // file.
  std::filesystem::create_directory("GOMEMLET.CTL");
  EXPECT_TRUE(read_control_file().is_blank());
}

TEST(ControlFile, WritesTheNameWithoutTrailingSpacesAndCrLf) {
  TempDir dir;
  // The old content is far longer than the new line, so leftovers would show if the write did not
  // replace the whole file.
  TempDir::write_file("GOMEMLET.CTL", std::string(5000, 'o'));
  EXPECT_TRUE(write_control_file(Field<30>("  LEAD SPACE.DAT")));
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), "  LEAD SPACE.DAT\r\n");
  // A blank name still writes a file, holding just the line end.
  EXPECT_TRUE(write_control_file(Field<30>()));
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), "\r\n");
  // Nothing but the control file: no temporary stays behind.
  EXPECT_EQ(TempDir::names(), std::vector<std::string>{"GOMEMLET.CTL"});
}

TEST(ControlFile, TheNameIsWrittenInUtf8AndReadBackTheSame) {
  TempDir dir;
  const Field<30> name("Caf\x82 \x81\xE1\xA4\x8E \xC9\xCD\xBB.DAT");
  EXPECT_TRUE(write_control_file(name));
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"),
            "Caf\xC3\xA9 \xC3\xBC\xC3\x9F\xC3\xB1\xC3\x84 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97.DAT\r\n");
  EXPECT_EQ(read_control_file().str(), name.str());
  EXPECT_EQ(memlet_file_path(name), "Caf\xC3\xA9 \xC3\xBC\xC3\x9F\xC3\xB1\xC3\x84 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97.DAT");
}

TEST(TextLineReader, ReadsEveryLineOnceAndStopsAtTheEnd) {
  TempDir dir;
  TempDir::write_file("T.TXT", "one\r\ntwo\n\rthree\r\n\r\n");
  TextLineReader r;
  ASSERT_TRUE(r.open("T.TXT"));
  std::string line;
  std::vector<std::string> lines;
  while (r.next_line(line, 6)) lines.push_back(line);
  // "two" ends at LF; the CR after it ends an empty line of its own.
  EXPECT_EQ(lines, (std::vector<std::string>{"one   ", "two   ", "      ", "three ", "      "}));
  // Asking again after the end must keep answering false.
  EXPECT_FALSE(r.next_line(line, 6));
}

TEST(TextLineReader, CrLfSplitAcrossReadChunksIsOneLineEnd) {
  TempDir dir;
  // The CR is the last byte of the first 4096-byte chunk, its LF the first of the next.
  std::string content(4095, 'a');
  content += "\r\nnext";
  TempDir::write_file("T.TXT", content);
  TextLineReader r;
  ASSERT_TRUE(r.open("T.TXT"));
  std::string line;
  // The line has 4095 characters but 80 are asked for. The rest must be dropped, not handed out as
  // the next line.
  ASSERT_TRUE(r.next_line(line, 80));
  EXPECT_EQ(line, std::string(80, 'a'));
  // If the LF at the start of the second chunk counted as a line end of its own, this call would
  // return 80 blanks instead of "next".
  ASSERT_TRUE(r.next_line(line, 80));
  EXPECT_EQ(line.substr(0, 5), "next ");
  EXPECT_FALSE(r.next_line(line, 80));
}

TEST(TextLineReader, AUtf8CharacterSplitAcrossReadChunksIsOneCharacter) {
  TempDir dir;
  // The first two bytes of the three of "═" end the first 4096-byte chunk.
  TempDir::write_file("T.TXT", std::string(4094, 'a') + "\xE2\x95\x90\xC3\xA9\nnext\n");
  TextLineReader r;
  ASSERT_TRUE(r.open("T.TXT"));
  std::string line;
  ASSERT_TRUE(r.next_line(line, 5000));
  // Indexes 4090 to 4093 are the last of the 4094 letters. The split character becomes the single
  // byte CD at 4094, the é becomes 82 at 4095, and the fill begins at 4096.
  EXPECT_EQ(line.substr(4090, 8), "aaaa\xCD\x82  ");
  ASSERT_TRUE(r.next_line(line, 4));
  EXPECT_EQ(line, "next");
  EXPECT_FALSE(r.next_line(line, 4));
}

TEST(TextLineReader, RefusesWhatIsNotARegularFile) {
  TempDir dir;
  TextLineReader r;
  EXPECT_FALSE(r.open("MISSING"));
  std::filesystem::create_directory("D");
  EXPECT_FALSE(r.open("D"));
  EXPECT_FALSE(r.open(""));
  std::string line;
  // With no file opened successfully, a read must report the end.
  EXPECT_FALSE(r.next_line(line, 10));
}

}  // namespace
}  // namespace gm::test
