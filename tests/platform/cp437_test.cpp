/*
 * Checks the conversions between UTF-8 and code page 437 in both directions. Reading UTF-8 turns
 * each character that the code page has into one byte and keeps all other bytes as they are, which
 * lets text already in code page 437 pass through. Going back there are two forms: the one for
 * names keeps control bytes so that a name survives the round trip, and the one for shown text
 * replaces them with glyphs.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace gm {
namespace {

struct ReadCase {
  const char* name;
  std::string utf8;
  std::string cp437;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class Utf8ToCp437 : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Utf8ToCp437, GivesTheCodePage437Text) {
  EXPECT_EQ(utf8_to_cp437(GetParam().utf8), GetParam().cp437);
}

// The choice is made character by character, not for the whole text: in E2 C3 A9 the E2 stands
// alone and is kept, while C3 A9 is still read as one letter and becomes 82. ControlBytesStay
// gives its length, 6, because the text holds a zero byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToCp437,
    ::testing::Values(
        ReadCase{"Ascii", "MEMLETS.DAT", "MEMLETS.DAT"},
        ReadCase{"ControlBytesStay", std::string("a\x01\x1f\x7f\0b", 6), std::string("a\x01\x1f\x7f\0b", 6)},
        ReadCase{"LatinLetters", "\xC3\xA9\xC3\xBC\xC3\x9F\xC3\xB1\xC3\x84", "\x82\x81\xE1\xA4\x8E"},
        ReadCase{"BoxCharacters", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x94\x82\xE2\x95\xA7",
                 "\xC9\xCD\xBB\xB3\xCF"},
        ReadCase{"NoBreakSpace", "\xC2\xA0", "\xFF"},
        // Well-formed, but code page 437 has no such character: its bytes
        // show as their glyphs.
        ReadCase{"EuroAndCjkAndEmoji", "\xE2\x82\xAC \xE6\x97\xA5 \xF0\x9F\x98\x80",
                 "\xE2\x82\xAC \xE6\x97\xA5 \xF0\x9F\x98\x80"},
        ReadCase{"UpperHalfControl", "\xC2\x85", "\xC2\x85"},
        // Code page 437 as an older build wrote it: each byte is itself.
        ReadCase{"Cp437Name", "Caf\x82.DAT", "Caf\x82.DAT"},
        ReadCase{"Cp437ShadesAndLines", "\xB0\xB1\xB2\xB3\xBA", "\xB0\xB1\xB2\xB3\xBA"},
        ReadCase{"Cp437BoxRow", "\xC9\xCD\xCD\xBB", "\xC9\xCD\xCD\xBB"},
        ReadCase{"Cp437SharpSBeforeAccents", "\xE1\xA4\x8E", "\xE1\xA4\x8E"},
        ReadCase{"Cp437UmlautsAtTheEnd", "M\x81ller\x84", "M\x81ller\x84"},
        ReadCase{"LeadByteCutShortByTheEnd", "ab\xE2\x95", "ab\xE2\x95"},
        ReadCase{"LeadByteBeforeAscii", "\xC3" "A", "\xC3" "A"},
        ReadCase{"LeadByteBeforeAWellFormedCharacter", "\xE2\xC3\xA9", "\xE2\x82"},
        ReadCase{"OverlongSlash", "\xC0\xAF", "\xC0\xAF"},
        ReadCase{"OverlongThreeBytes", "\xE0\x80\xAF", "\xE0\x80\xAF"},
        ReadCase{"Surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
        ReadCase{"BeyondUnicode", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cp437, ANameGoesToUtf8AndComesBackExactlyWhateverItsBytes) {
  std::string every_byte;
  for (int c = 0; c < 256; ++c) every_byte.push_back(static_cast<char>(c));
  // Each byte from 128 up becomes a complete UTF-8 character of its own, so neighbouring bytes
  // cannot join into something else on the way back.
  const std::string utf8 = cp437_name_to_utf8(every_byte);
  EXPECT_EQ(utf8.substr(0, 128), every_byte.substr(0, 128)) << "below 128 nothing changes";
  EXPECT_EQ(utf8_to_cp437(utf8), every_byte);
  EXPECT_EQ(cp437_name_to_utf8("Caf\x82 \x81\xE1\xA4\x8E \xC9\xCD\xBB"),
            "Caf\xC3\xA9 \xC3\xBC\xC3\x9F\xC3\xB1\xC3\x84 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");
}

TEST(Cp437, ShownTextGivesEveryByteItsGlyph) {
  EXPECT_EQ(cp437_to_utf8("Caf\x82 \x8E"), "Caf\xC3\xA9 \xC3\x84");
  // A control byte never reaches the terminal or the printer as itself.
  EXPECT_EQ(cp437_to_utf8(std::string("\x01\x0c\x7f\0", 4)), "\xE2\x98\xBA\xE2\x99\x80\xE2\x8C\x82 ");
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  const std::string shown = cp437_to_utf8(all);
  // Looking at single bytes is enough, since every byte of a multi-byte UTF-8 character is 128 or
  // more.
  for (char ch : shown) {
    const auto b = static_cast<unsigned char>(ch);
    EXPECT_FALSE(b < 32 || b == 127) << "raw control byte " << int(b);
  }
}

TEST(Cp437, ReadingOneCharacterTakesItsBytes) {
  char c = 0;
  EXPECT_EQ(read_utf8_as_cp437("\xE2\x95\x90z", c), 3u);
  EXPECT_EQ(c, '\xCD');
  // A well-formed character without a code page 437 form gives up only its first byte; the other
  // three are left for the next calls.
  EXPECT_EQ(read_utf8_as_cp437("\xF0\x9F\x98\x80", c), 1u);
  EXPECT_EQ(c, '\xF0');
  EXPECT_EQ(read_utf8_as_cp437("\x82z", c), 1u);
  EXPECT_EQ(c, '\x82');
}

}  // namespace
}  // namespace gm
