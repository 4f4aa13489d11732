// The purge of a century-20 file: purge years 00 to 98, the same rules on
// YYMMDD within the century, and blanks offered for a today of another
// century.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "purge/purge.h"
#include "purge/purge_rule.h"
#include "support/test_names.h"
#include "support/test_run.h"

namespace gm::test {
namespace {

// The first six characters of a record are its number; the control record comes first, as 000000.
std::vector<std::string> numbers_in(TestRun& run) {
  std::vector<std::string> out;
  for (const auto& r : run.records()) out.push_back(r.substr(0, 6));
  return out;
}

// The purge date is 01/16/27. 000001 is a day older and goes, and so does 000005, as the whole of
// 2026 is past. 000002 and 000003 recur in any year, and 000006 counts as 2099, so they stay.
TEST(CenturyTwentyPurge, EnterOnTodayRemovesOnlyTheOneTimeMemletBeforeIt) {
  TestRun run;
  run.century = Century::c20;
  run.clock.date = {2027, 1, 16};
  run.open_memlets({{"000001", "09:00", "", "011527", "DENTIST"},
                    {"000002", "", "", "1225^^", "CHRISTMAS"},
                    {"000003", "", "FRI^", "^^13^^", "FRIDAY THE 13TH"},
                    {"000004", "", "", "011727", "TOMORROW"},
                    {"000005", "", "", "^^^^26", "ALL OF 2026"},
                    {"000006", "", "", "123199", "LAST DAY OF THE CENTURY"}});
  std::string offered;
  run.console.before_read = [&](ScriptedConsole& c) {
    // Keeps what the first read saw: six columns of text are never empty, so later reads leave it
    // alone.
    if (offered.empty()) offered = c.screen().text(19, 43, 6);
  };
  run.console.press(keys::enter);
  purge_memlets(*run.state);
  EXPECT_EQ(offered, "011627");
  EXPECT_EQ(numbers_in(run), (std::vector<std::string>{"000000", "000002", "000003", "000004", "000006"}));
}

TEST(CenturyTwentyPurge, PurgeYearsAreZeroZeroToNinetyEight) {
  struct Case {
    const char* date;
    bool in20;
    bool in19;
  };
  // Century 20 takes years 00 to 98, century 19 takes 86 to 98: 010185 is valid in the first
  // alone, 010186 in both. Year 99 is refused by both, as are a blank among the digits and a day
  // 32.
  const Case cases[] = {{"010100", true, false}, {"123198", true, true},  {"010185", true, false},
                        {"010186", true, true},  {"010199", false, false}, {"0101 0", false, false},
                        {"013227", false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(purge_date_valid(Field<6>(c.date), Century::c20), c.in20) << c.date;
    EXPECT_EQ(purge_date_valid(Field<6>(c.date), Century::c19), c.in19) << c.date;
  }
}

TEST(CenturyTwentyPurge, ATodayBefore2000IsOfferedAsBlanksAndEnterIsRefused) {
  TestRun run;
  run.century = Century::c20;
  run.clock.date = {1987, 6, 15};
  run.open_memlets({{"000001", "", "", "011527", "DENTIST"}, {"000002", "", "", "061587", "OLD"}});
  std::vector<std::string> fields, messages;
  // Three reads are expected: the blank field, the pause under the message, and the field again,
  // where Esc leaves. That is why the message is looked for in messages[1].
  run.console.before_read = [&](ScriptedConsole& c) {
    fields.push_back(c.screen().text(19, 43, 6));
    messages.push_back(c.screen().text(24, 15, 52));
  };
  run.console.press(keys::enter).press(keys::enter).press(keys::esc);
  purge_memlets(*run.state);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0], "      ");
  // The message line is read at its full 52 columns, so only the length of the message is
  // compared.
  EXPECT_EQ(messages[1].substr(0, invalid_purge_date.size()), invalid_purge_date);
  EXPECT_EQ(numbers_in(run), (std::vector<std::string>{"000000", "000001", "000002"}));
}

}  // namespace
}  // namespace gm::test
