#pragma once
// The things to do of a run of days in any year: each memlet tested against
// the days it can fall on by the listing's own rule, then the days written
// as plain UTF-8 text in the report's form (or one line per memlet).
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "records/day_index.h"
#include "tool/agenda_days.h"
#include "tool/record_store.h"

namespace gm::tool {

class Agenda {
 public:
  // A memlet's two-digit year means a year of the file's century.
  explicit Agenda(std::vector<AgendaDay> days, Century century = Century::c19);

  // One stored memlet record (at least 29 characters), kept for every day
  // it falls on. Records come in key order, as the memlet file gives them.
  void add(std::string_view record);

  const std::vector<AgendaDay>& days() const { return days_; }
  // The records of each day, in the report's order: time, then number.
  std::vector<std::vector<std::string_view>> by_day();

  // Every day: its heading, then each memlet's number, time and description
  // lines, or the no-activity line; trailing blanks dropped.
  void write_report(std::ostream& out);
  // One line per memlet, "HH:MM  first description line", preceded by the
  // date when more than one day is asked for; nothing for an empty day.
  void write_brief(std::ostream& out);

 private:
  struct Hit {
    std::uint64_t key;      // day, then the time's five characters
    std::uint32_t record;   // the memlet's place in the order added
    std::uint32_t length;
    const char* data;       // the record, in store_
    std::uint32_t rank;     // day, then the time's rank, where the time has a common form
    bool plain;             // the description is printable ASCII only
    bool plain_head;        // so are the number and the time
    bool operator<(const Hit& o) const { return key != o.key ? key < o.key : record < o.record; }
    std::string_view view() const { return std::string_view(data, length); }
  };
  // Asks for the record of a hit to be read into the cache ahead of its use.
  void prefetch(std::size_t hit) const;
  void sort_hits();

  std::vector<AgendaDay> days_;
  Century century_;
  DayIndex index_;
  MemletRecord memlet_;
  RecordStore store_;
  std::uint32_t kept_ = 0;
  std::vector<Hit> hits_;
  bool sorted_ = true;
  bool common_times_ = true;  // every hit's time is blank or HH:MM in digits
};

// "THINGS TO DO FOR WEDNESDAY, DECEMBER 23,2026" after twelve blanks, as
// the report composes its heading, with the four-digit year.
std::string agenda_heading(const AgendaDay& day);
// The report's detail line (74 characters, code page 437) of a memlet's
// first line: number, time and description line 1.
std::string agenda_first_line(std::string_view record);

}  // namespace gm::tool
