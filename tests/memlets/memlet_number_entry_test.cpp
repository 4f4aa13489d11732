/*
 * Runs the entry of a memlet number on scripted keys and checks the key code it returns, the
 * number it leaves in the run state and the six screen columns that show it. The number is set and
 * the keys are queued before enter_memlet_number is called, since that call reads them itself and
 * comes back when Enter or Esc ends the entry. What the screen holds in the middle of an entry is
 * seen through before_read, which runs ahead of a key read.
 */
#include <gtest/gtest.h>

#include "support/memlet_fixture.h"
#include "memlets/maintenance.h"

namespace gm::test {
namespace {

struct EntryCase {
  const char* name;
  std::string before;  // memlet_number before the entry
  std::vector<Key> keys;
  std::string after;
  // 13 when Enter ended the entry, 27 when Esc did.
  int code;
  // Right-justified with the leading zeros blank: 000042 shows as four blanks and 42.
  std::string shown;
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class MemletNumberEntryTest : public ::testing::TestWithParam<EntryCase> {};

const Key k0 = Key::character('0'), k4 = Key::character('4'), k2 = Key::character('2'),
          k5 = Key::character('5');

TEST_P(MemletNumberEntryTest, LeavesOnlyWithAUsableNumber) {
  const EntryCase& c = GetParam();
  TestRun run;
  RunState& s = *run.state;
  s.memlet.current_memlet.memlet_number.assign(c.before);
  for (Key k : c.keys) run.console.press(k);

  const int code = enter_memlet_number(s);

  EXPECT_EQ(code, c.code);
  EXPECT_EQ(s.memlet.current_memlet.memlet_number.str(), c.after);
  EXPECT_EQ(run.screen().text(6, 48, 6), c.shown);
  EXPECT_TRUE(run.screen().all_attr(6, 48, 6, Attribute::normal));
  // A key left over would mean the entry ended before the script did.
  EXPECT_EQ(run.console.keys_left(), 0u);
}

// Typed digits replace the number held instead of extending it: 5 over 000012 gives 000005. A
// refused zero takes no pause key, so 0, Enter, 5, Enter ends with 000005.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemletNumberEntryTest,
    ::testing::Values(
        EntryCase{"TypedFortyTwo", "000008", {k4, k2, keys::enter}, "000042", 13, "    42"},
        EntryCase{"EnterKeepsShown", "000008", {keys::enter}, "000008", 13, "     8"},
        EntryCase{"BlankPasses", "      ", {keys::enter}, "      ", 13, "      "},
        EntryCase{"BlankEscPasses", "      ", {keys::esc}, "      ", 27, "      "},
        EntryCase{"EscWithNumber", "000012", {k5, keys::esc}, "000005", 27, "     5"},
        // 000000 cannot be left, not even with Esc.
        EntryCase{"ZeroTypedAsksAgain", "000008", {k0, keys::enter, k5, keys::enter}, "000005", 13, "     5"},
        EntryCase{"EscOnZeroAsksAgain", "000000", {keys::esc, keys::enter, k4, keys::esc}, "000004", 27,
                  "     4"},
        // Help (no help file here: one key), then the field again, holding
        // the digits typed before.
        EntryCase{"F1ThenAgain", "000008", {k2, keys::f1, keys::esc, keys::enter}, "000002", 13,
                  "     2"},
        // Tab: the pardon message, a key for the pause, then the field again.
        EntryCase{"TabPardon", "000008", {keys::tab, keys::enter, k4, keys::enter}, "000004", 13, "     4"}),
    [](const auto& info) { return info.param.name; });

TEST(MemletNumberEntry, FieldStandsInReverseVideoDuringTheEntry) {
  TestRun run;
  run.state->memlet.current_memlet.memlet_number.assign("000105");
  // Without this flag the test would pass with no check made if no key were read.
  bool checked = false;
  run.console.before_read = [&](ScriptedConsole& c) {
    checked = true;
    EXPECT_EQ(c.screen().text(6, 48, 6), "   105");
    EXPECT_TRUE(c.screen().all_attr(6, 48, 6, Attribute::reverse));
    EXPECT_EQ(c.screen().cursor_row(), 6);
    EXPECT_EQ(c.screen().cursor_column(), 48);
    // The field's cells are in reverse, but the attribute for further writing is already back to
    // normal.
    EXPECT_EQ(c.screen().current_attribute(), Attribute::normal);
  };
  run.console.press(keys::enter);
  EXPECT_EQ(enter_memlet_number(*run.state), 13);
  EXPECT_TRUE(checked);
}

TEST(MemletNumberEntry, OtherKeyShowsPardonAndWaits) {
  TestRun run;
  run.state->memlet.current_memlet.memlet_number.assign("000007");
  std::string message_at_pause;
  int reads = 0;
  run.console.before_read = [&](ScriptedConsole& c) {
    // Read 1 takes Right in the field, read 2 is the pause under the message, read 3 takes Enter
    // in the field again.
    if (++reads == 2) message_at_pause = c.screen().text(24, 15, 52);
  };
  run.console.press(keys::right).press(keys::enter).press(keys::enter);
  EXPECT_EQ(enter_memlet_number(*run.state), 13);
  std::string pardon = "BEG YOUR PARDON?-HIT ENTER TO CONTINUE";
  // The screen gives back all 52 columns, so the 38 characters are padded with blanks to match.
  pardon.resize(52, ' ');
  EXPECT_EQ(message_at_pause, pardon);
  EXPECT_EQ(run.console.keys_left(), 0u);
}

}  // namespace
}  // namespace gm::test
