// The description's word wrap, as a function of the text alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/word_wrap.h"

namespace gm {
namespace {

std::string rep(char c, std::size_t n) { return std::string(n, c); }

struct FullLine {
  const char* name;
  std::string line;
  std::size_t moved;
};

TEST(WordWrap, TheWordCutByTheLineEndMovesUnlessTheLineEndsCleanly) {
  const std::vector<FullLine> cases = {
      {"word cut at the end", rep('a', 44) + " wrapp", 5},  // the space at index 44
      {"ends in a space", rep('a', 49) + " ", 0},
      {"ends in a full stop", rep('a', 40) + " bbbbbbbb.", 0},
      {"ends in a hyphen", rep('a', 40) + " bbbbbbbb-", 0},
      {"no space at all", rep('a', 50), 0},
      {"a space only in the first column", " " + rep('a', 49), 0},
      {"a space in the second column", "a " + rep('b', 48), 48},
      {"a space just before the last character", rep('a', 48) + " b", 1},
      {"the last of several spaces counts", "aa bb cc " + rep('d', 41), 41},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.line.size(), 50u) << c.name;
    EXPECT_EQ(wrapped_word_length(c.line), c.moved) << c.name;
  }
}

TEST(WordWrap, TextIsLaidOutAsTypingItWould) {
  // Exactly 50 characters: nothing follows, so nothing wraps.
  EXPECT_EQ(wrap_description_text(rep('a', 44) + " wrap!"), (std::vector<std::string>{rep('a', 44) + " wrap!"}));
  // The 51st character makes the cut word move; its old place turns blank.
  EXPECT_EQ(wrap_description_text(rep('a', 44) + " wrapped"),
            (std::vector<std::string>{rep('a', 44) + rep(' ', 6), "wrapped"}));
  // A word that ends exactly at the line end still moves when a blank
  // follows, as in the editor, and the blank is typed after it.
  EXPECT_EQ(wrap_description_text(rep('a', 45) + " word next"),
            (std::vector<std::string>{rep('a', 45) + rep(' ', 5), "word next"}));
  // A word longer than a line is split where the line ends.
  EXPECT_EQ(wrap_description_text(rep('x', 120)),
            (std::vector<std::string>{rep('x', 50), rep('x', 50), rep('x', 20)}));
  // A line ending in a full stop keeps its text; the next starts afresh.
  EXPECT_EQ(wrap_description_text(rep('a', 49) + ".b"), (std::vector<std::string>{rep('a', 49) + ".", "b"}));
  EXPECT_EQ(wrap_description_text(""), (std::vector<std::string>{""}));
}

TEST(WordWrap, AMovedWordCanFillTheNextLineAndWrapAgain) {
  // 48 characters move, then two more fill the line: it wraps again at its
  // own last blank.
  const std::string text = "a " + rep('b', 48) + "cc dd";
  const auto lines = wrap_description_text(text);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "a" + rep(' ', 49));
  EXPECT_EQ(lines[1], rep('b', 48) + "cc");
  EXPECT_EQ(lines[2], " dd");
}

}  // namespace
}  // namespace gm
