// Reading an iCalendar file as exporters write it: line ends, folds,
// parameters, escapes, and an event's texts as its description.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import_support.h"
#include "tool/ics_content_line.h"

namespace gm::tool::testing {
namespace {

struct Line {
  std::string text;  // a copy: a folded line lives in the reader
  long number;
};

std::vector<Line> all_lines(const std::string& file) {
  UnfoldedLines lines(file);
  std::vector<Line> out;
  ContentLine l;
  while (lines.next(l)) out.push_back({std::string(l.text), l.number});
  return out;
}

TEST(Unfolding, JoinsFoldsOfCrlfAndLfFilesAndKeepsTheirFirstLineNumbers) {
  for (const std::string end : {"\r\n", "\n"}) {
    const std::string file = "\xEF\xBB\xBF" "BEGIN:VCALENDAR" + end + "SUMMARY:Long li" + end + " ne" + end + "\tand more" +
                             end + end + "DESCRIPTION:x" + end + "END:VCALENDAR";  // no line end at the end
    const auto lines = all_lines(file);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "BEGIN:VCALENDAR");
    EXPECT_EQ(lines[1].text, "SUMMARY:Long lineand more");
    EXPECT_EQ(lines[1].number, 2);
    EXPECT_EQ(lines[2].text, "DESCRIPTION:x");
    EXPECT_EQ(lines[2].number, 6);  // after the empty line
    EXPECT_EQ(lines[3].text, "END:VCALENDAR");
  }
}

TEST(Unfolding, AFoldInsideAUtf8CharacterJoinsItsBytes) {
  // "é" is C3 A9: the fold falls between them.
  const auto lines = all_lines("SUMMARY:Caf\xC3\r\n \xA9 au lait\r\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "SUMMARY:Caf\xC3\xA9 au lait");
}

TEST(ContentLines, NameParametersAndValue) {
  ParsedLine p;
  ASSERT_TRUE(parse_content_line("DTSTART;TZID=\"Zone;with:odd,chars\";VALUE=DATE-TIME:19870115T090000", p));
  EXPECT_EQ(p.name, "DTSTART");
  EXPECT_EQ(p.value, "19870115T090000");
  EXPECT_EQ(parameter(p, "TZID"), "Zone;with:odd,chars");
  EXPECT_EQ(parameter(p, "VALUE"), "DATE-TIME");
  EXPECT_FALSE(parameter(p, "X-NONE"));
  ASSERT_TRUE(parse_content_line("ATTENDEE;ROLE=REQ-PARTICIPANT;CN=A,B:mailto:a@b", p));
  EXPECT_EQ(p.value, "mailto:a@b");
  EXPECT_EQ(parameter(p, "CN"), "A");
  ASSERT_TRUE(parse_content_line("SUMMARY:", p));
  EXPECT_EQ(p.value, "");
  EXPECT_FALSE(parse_content_line("NO COLON HERE", p));
  EXPECT_FALSE(parse_content_line("X;Q=\"never closed:y", p));
}

TEST(ContentLines, TextEscapesAreUndoneAndNothingElse) {
  EXPECT_EQ(unescape_text("a\\, b\\; c\\\\ d\\n e\\N f"), "a, b; c\\ d\n e\n f");
  // A backslash before anything else, and one at the very end, stay.
  EXPECT_EQ(unescape_text("C:\\temp \\x\\"), "C:\\temp \\x\\");
}

std::string description_of(const std::vector<std::string>& lines, bool* cut = nullptr) {
  std::vector<std::string> event = {"DTSTART;VALUE=DATE:19870115"};
  event.insert(event.end(), lines.begin(), lines.end());
  const EventResult r = import_first_event(one_event_calendar(event));
  if (!r.imported) return "refused line " + std::to_string(r.refusal.line) + ": " + r.refusal.reason;
  if (cut != nullptr) *cut = r.event.description.cut;
  // The eight lines, each without its trailing blanks, joined by "|".
  std::string out;
  const std::string text = r.event.description.text.str().substr(0, static_cast<std::size_t>(r.event.description.length));
  for (std::size_t from = 0; from < text.size(); from += 50) {
    std::string line = text.substr(from, 50);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += (from == 0 ? "" : "|") + line;
  }
  return out;
}

TEST(EventTexts, SummaryThenDescriptionEachLineEndANewLine) {
  EXPECT_EQ(description_of({"SUMMARY:Dentist\\, Dr. M\\;", "DESCRIPTION:Bring the card\\nand\\Nmoney"}),
            "Dentist, Dr. M;|Bring the card|and|money");
  // The ics command's own pair: the first line with text again in the
  // description, after empty lines kept as they are.
  EXPECT_EQ(description_of({"SUMMARY:Call Bob", "DESCRIPTION:\\n\\nCall Bob\\n  indented"}), "||Call Bob|  indented");
  EXPECT_EQ(description_of({"DESCRIPTION:Only a description"}), "Only a description");
  EXPECT_EQ(description_of({"SUMMARY:Only a summary"}), "Only a summary");
  EXPECT_EQ(description_of({"SUMMARY:Caf\xC3\xA9 \xE2\x95\x90"}), "Caf\x82 \xCD");
  // ⌂, the glyph of code 127, which the ics command writes for it.
  EXPECT_EQ(description_of({"SUMMARY:a\xE2\x8C\x82"}), "a\x7F");
}

TEST(EventTexts, EmptyTextsGiveNoTitle) {
  EXPECT_EQ(description_of({}), "(no title)");
  EXPECT_EQ(description_of({"SUMMARY:", "DESCRIPTION:   "}), "(no title)");
}

TEST(EventTexts, LongLinesWrapAsTheEditorWrapsThemAndMoreThanEightLinesAreCut) {
  const std::string words = "The quarterly planning meeting of the whole team in the large room upstairs";
  bool cut = true;
  EXPECT_EQ(description_of({"SUMMARY:" + words}, &cut),
            "The quarterly planning meeting of the whole team|in the large room upstairs");
  EXPECT_FALSE(cut);
  std::string ten;
  for (int i = 1; i <= 10; ++i) ten += (i > 1 ? "\\n" : "") + std::string("line ") + std::to_string(i);
  EXPECT_EQ(description_of({"DESCRIPTION:" + ten}, &cut), "line 1|line 2|line 3|line 4|line 5|line 6|line 7|line 8");
  EXPECT_TRUE(cut);
  // Eight lines and blank ones after them: nothing is cut.
  EXPECT_EQ(description_of({"DESCRIPTION:1\\n2\\n3\\n4\\n5\\n6\\n7\\n8\\n\\n "}, &cut), "1|2|3|4|5|6|7|8");
  EXPECT_FALSE(cut);
}

TEST(EventTexts, ACharacterWithoutCodePage437FormRefusesTheEventWithLineFieldAndCodePoint) {
  EXPECT_EQ(description_of({"SUMMARY:Rent", "DESCRIPTION:800 \xE2\x82\xAC due"}),
            "refused line 7: DESCRIPTION: the character \"\xE2\x82\xAC\" (U+20AC) has no code page 437 form");
  EXPECT_EQ(description_of({"SUMMARY:a\tb"}), "refused line 6: SUMMARY: the character (U+0009) has no code page 437 form");
  EXPECT_EQ(description_of({"SUMMARY:bad \xFF byte"}), "refused line 6: SUMMARY is not valid UTF-8 (at byte 5)");
}

TEST(EventTexts, TitleIsTheFirstLineWithText) {
  const std::string text = one_event_calendar({"DESCRIPTION:\\nSecond \xE2\x82\xAC line\\nthird"});
  UnfoldedLines lines(text);
  const IcsFile file = read_ics(lines);
  ASSERT_EQ(file.events.size(), 1u);
  EXPECT_EQ(event_title(file.events[0]), "Second \xE2\x82\xAC line");
}

TEST(CalendarReader, CountsWhatItSkipsAndReadsOnlyTheEventsOwnProperties) {
  const std::string file =
      "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nSUMMARY:todo\r\nEND:VTODO\r\nBEGIN:VJOURNAL\r\nEND:VJOURNAL\r\n"
      "BEGIN:VEVENT\r\nUID:1\r\nDTSTAMP:20270101T000000Z\r\nSEQUENCE:3\r\nLOCATION:Room 1\r\nX-OTHER:1\r\n"
      "DTSTART;VALUE=DATE:19870115\r\nBEGIN:VALARM\r\nSUMMARY:alarm text\r\nDESCRIPTION:alarm\r\nEND:VALARM\r\n"
      "SUMMARY:Real\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nDTSTART:19870116\r\nEND:VCALENDAR\r\n";
  UnfoldedLines lines(file);
  const IcsFile f = read_ics(lines);
  EXPECT_EQ(f.calendars, 1);
  EXPECT_EQ(f.todos, 1);
  EXPECT_EQ(f.journals, 1);
  ASSERT_EQ(f.events.size(), 2u);
  EXPECT_EQ(f.events[0].summary.value, "Real");
  EXPECT_EQ(f.events[0].summary.line, 18);
  EXPECT_FALSE(f.events[0].description.present());
  EXPECT_TRUE(f.events[0].ended);
  // The second one is cut off by the end of its calendar.
  EXPECT_FALSE(f.events[1].ended);
}

}  // namespace
}  // namespace gm::tool::testing
