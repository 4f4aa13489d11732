#include "ui/text_line_reader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fakes.h"

namespace gm::test {
namespace {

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
  ASSERT_TRUE(r.next_line(line, 80));
  EXPECT_EQ(line, std::string(80, 'a'));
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
  EXPECT_FALSE(r.next_line(line, 10));
}

}  // namespace
}  // namespace gm::test
