// Export, then import into a new memlet file of the same century: every
// exported memlet comes back as memlets that fall on the same days, with
// the same time and description, and exporting them again gives the same
// events but for UID and DTSTAMP.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "records/memlet_falls_on.h"
#include "tool/agenda_days.h"
#include "support/tool_files.h"

namespace gm::tool::testing {
namespace {

namespace chr = std::chrono;

std::string memlet(int n, const std::string& time, const std::string& day_field, const std::string& mmddyy,
                   const std::string& description) {
  char head[16];
  std::snprintf(head, sizeof head, "%06d", n);
  char length[8];
  std::snprintf(length, sizeof length, "%03zu", description.size());
  return head + (time.empty() ? std::string(5, ' ') : time) + day_field + mmddyy + "     " + length + description;
}

// Every kind of memlet the export writes: each day field with months, days
// and years given or free, the times it writes as a time, as a date and in
// X-GOMEMLET-TIME, and descriptions with blank lines, full lines, escaped
// characters and every code page 437 character a description holds.
std::vector<std::string> every_kind() {
  std::vector<std::string> descriptions = {
      "Dentist",
      std::string(50, ' ') + "after a blank line, with \\ ; and , in it",
      std::string(400, 'x'),
      "Caf\x82 \xCD\xCD " + std::string(42, ' ') + "   indented" + std::string(39, ' ') + "\xFF.",
  };
  std::string all;
  for (int c = 32; c < 256; ++c) all += static_cast<char>(c);
  descriptions.push_back(all);
  std::vector<std::string> out = {make_control_record("000000")};
  int n = 0;
  const std::vector<std::string> day_fields = {"    ", "MON^", "MON1", "TUE2", "WED3", "THU4", "FRI5", "FRI^", "SUN^"};
  const std::vector<std::string> months = {"^^", "02", "09"};
  const std::vector<std::string> days = {"^^", "01", "13", "15", "29"};
  const std::vector<std::string> years = {"^^", "86", "88", "99"};
  const std::vector<std::string> times = {"", "09:30", "24:15", "00:00", "23:59", "0;:5 "};
  for (const auto& f : day_fields)
    for (const auto& m : months)
      for (const auto& d : days)
        for (const auto& y : years) {
          ++n;
          out.push_back(memlet(n, times[static_cast<std::size_t>(n) % times.size()], f, m + d + y,
                               descriptions[static_cast<std::size_t>(n) % descriptions.size()]));
        }
  std::mt19937 rng(26);
  for (int i = 0; i < 200; ++i) out.push_back(random_memlet(rng, ++n));
  return out;
}

std::string six_digits_text(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%06d", n);
  return b;
}

struct Record {
  MemletRecord m;
  explicit Record(const std::string& r) { m.load(r); }
};

// The numbers of each event's memlets, in the order of the events, from
// the report's "imported 000012-000016" lines.
std::vector<std::pair<int, int>> imported_ranges(const std::string& report) {
  std::vector<std::pair<int, int>> out;
  std::istringstream in(report);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("imported ")) continue;
    const int first = std::stoi(line.substr(9, 6));
    out.emplace_back(first, line[15] == '-' ? std::stoi(line.substr(16, 6)) : first);
  }
  return out;
}

// The export without its UID and DTSTAMP lines.
std::string without_uid_and_dtstamp(const std::string& ics) {
  std::string out, line;
  std::istringstream in(ics);
  while (std::getline(in, line))
    if (!line.starts_with("UID:") && !line.starts_with("DTSTAMP:")) out += line + "\n";
  return out;
}

std::map<std::string, std::string> by_number(const std::vector<std::string>& records) {
  std::map<std::string, std::string> out;
  for (const auto& r : records) out[r.substr(0, 6)] = r;
  return out;
}

TEST(ImportRoundTrip, ExportThenImportGivesTheSameDaysTimesAndTextsAndTheSameExport) {
  test::TempDir dir;
  PosixFileLayer files;
  write_file(files, "A.DAT", every_kind());
  const Result first = run(files, {"ics", "A.DAT"});
  ASSERT_EQ(first.code, 0) << first.err;
  test::TempDir::write_file("A.ICS", first.out);
  const Result imported = run(files, {"import", "--century", "19", "A.ICS", "B.DAT"});
  ASSERT_EQ(imported.code, 0) << imported.out << imported.err;

  // The events in the export's order, by the memlet each came from.
  std::vector<std::string> sources;
  std::istringstream lines(first.out);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("UID:")) sources.push_back(line.substr(4, 6));
  const auto ranges = imported_ranges(imported.out);
  ASSERT_EQ(ranges.size(), sources.size());
  ASSERT_GT(sources.size(), 300u);

  const auto originals = by_number(records_in(files, "A.DAT"));
  const auto copies = by_number(records_in(files, "B.DAT"));
  const std::vector<AgendaDay> days = agenda_days(chr::sys_days{chr::year{1986} / 1 / 1}, 366 * 20);
  for (std::size_t k = 0; k < sources.size(); ++k) {
    const Record original(originals.at(sources[k]));
    std::vector<Record> made;
    for (int n = ranges[k].first; n <= ranges[k].second; ++n) made.emplace_back(copies.at(six_digits_text(n)));
    SCOPED_TRACE("memlet " + sources[k] + " " + originals.at(sources[k]).substr(6, 15));
    for (const Record& c : made) {
      EXPECT_EQ(c.m.time_hour.str() + c.m.time_separator.str() + c.m.time_minute.str(),
                original.m.time_hour.str() + original.m.time_separator.str() + original.m.time_minute.str());
      EXPECT_EQ(c.m.description_length, original.m.description_length);
      EXPECT_EQ(c.m.description, original.m.description);
    }
    int differing = 0;
    for (const AgendaDay& d : days) {
      bool any = false;
      for (const Record& c : made) any = any || memlet_falls_on_year(c.m, d.day, d.year);
      differing += any != memlet_falls_on_year(original.m, d.day, d.year);
    }
    EXPECT_EQ(differing, 0);
  }

  const Result second = run(files, {"ics", "B.DAT"});
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(without_uid_and_dtstamp(second.out), without_uid_and_dtstamp(first.out));
}

}  // namespace
}  // namespace gm::tool::testing
