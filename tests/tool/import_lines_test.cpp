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

std::vector<Line> all_lines(const std::string& file, std::size_t piece = 1 << 20, std::size_t buffer = 256) {
  UnfoldedLines lines(text_source(file, piece), buffer);
  std::vector<Line> out;
  ContentLine l;
  while (lines.next(l)) out.push_back({std::string(l.text), l.number});
  return out;
}

// The file comes in pieces of any size, into a buffer smaller than a
// line: the lines are the same.
TEST(Unfolding, JoinsFoldsOfCrlfAndLfFilesAndKeepsTheirFirstLineNumbers) {
  for (const std::string end : {"\r\n", "\n"})
    for (const std::size_t piece : {1, 2, 3, 7, 1 << 20})
      for (const std::size_t buffer : {1, 8, 256}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece) + ", buffer " + std::to_string(buffer));
        const std::string file = "\xEF\xBB\xBF" "BEGIN:VCALENDAR" + end + "SUMMARY:Long li" + end + " ne" + end + "\tand more" +
                                 end + end + "DESCRIPTION:x" + end + "END:VCALENDAR";  // no line end at the end
        const auto lines = all_lines(file, piece, buffer);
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
  for (const std::size_t piece : {1, 12, 100}) {
    const auto lines = all_lines("SUMMARY:Caf\xC3\r\n \xA9 au lait\r\nX:y\r\n", piece, 4);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "SUMMARY:Caf\xC3\xA9 au lait");
    EXPECT_EQ(lines[1].text, "X:y");
    EXPECT_EQ(lines[1].number, 3);
  }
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
  // An escaped backslash before an n is no line end.
  EXPECT_EQ(description_of({"SUMMARY:C:\\\\new", "DESCRIPTION:C:\\\\new\\nnext"}), "C:\\new|next");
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
  UnfoldedLines lines(text_source(one_event_calendar({"DESCRIPTION:\\nSecond \xE2\x82\xAC line\\nthird"})));
  IcsReader reader(lines);
  IcsEvent e;
  ASSERT_TRUE(reader.next_event(e));
  std::string title = "before: ";
  TextScratch scratch;
  append_event_title(title, e, scratch);
  EXPECT_EQ(title, "before: Second \xE2\x82\xAC line");
}

TEST(CalendarReader, CountsWhatItSkipsAndReadsOnlyTheEventsOwnProperties) {
  const std::string file =
      "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nSUMMARY:todo\r\nEND:VTODO\r\nBEGIN:VJOURNAL\r\nEND:VJOURNAL\r\n"
      "BEGIN:VEVENT\r\nUID:1\r\nDTSTAMP:20270101T000000Z\r\nSEQUENCE:3\r\nLOCATION:Room 1\r\nX-OTHER:1\r\n"
      "DTSTART;VALUE=DATE:19870115\r\nBEGIN:VALARM\r\nSUMMARY:alarm text\r\nDESCRIPTION:alarm\r\nEND:VALARM\r\n"
      "SUMMARY:Real\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nDTSTART:19870116\r\nEND:VCALENDAR\r\n"
      "BEGIN:VCALENDAR\r\nBEGIN:VTIMEZONE\r\nTZID:Z\r\nBEGIN:STANDARD\r\nTZOFFSETTO:-0330\r\nEND:STANDARD\r\n"
      "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\nDTSTART:19870117\r\n";
  UnfoldedLines lines(text_source(file, 5), 16);  // the event's text outlives the lines
  IcsReader reader(lines);
  IcsEvent e;
  ASSERT_TRUE(reader.next_event(e));
  EXPECT_EQ(e.summary.value, "Real");
  EXPECT_EQ(e.summary.line, 18);
  EXPECT_FALSE(e.description.present());
  EXPECT_TRUE(e.ended);
  // The second one is cut off by the end of its calendar, the third by the
  // end of the file.
  ASSERT_TRUE(reader.next_event(e));
  EXPECT_EQ(e.dtstart.value, "19870116");
  EXPECT_FALSE(e.ended);
  ASSERT_TRUE(reader.next_event(e));
  EXPECT_EQ(e.dtstart.value, "19870117");
  EXPECT_FALSE(e.ended);
  EXPECT_FALSE(reader.next_event(e));
  EXPECT_EQ(reader.calendars(), 2);
  EXPECT_EQ(reader.todos(), 1);
  EXPECT_EQ(reader.journals(), 1);
  ASSERT_EQ(reader.zones().count("Z"), 1u);
  EXPECT_EQ(reader.zones().at("Z").lowest, -(3 * 3600 + 30 * 60));
  EXPECT_EQ(reader.zones().at("Z").highest, 3600);
}

}  // namespace
}  // namespace gm::tool::testing
