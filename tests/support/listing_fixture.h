#pragma once
// Runs of the listing through its request screen, and the work file it
// leaves behind.
#include <string>
#include <vector>

#include "keyed_file/keyed_file.h"
#include "listing/list_things_to_do.h"
#include "records/work_record.h"
#include "support/test_run.h"

namespace gm::test {

struct ListingTestRun : TestRun {
  ListingTestRun() { clock.date = {1986, 1, 1}; }

  // Types a whole request: the start date (six characters, "" for Enter),
  // the end date likewise and the output choice (0 for Enter), then enough
  // keys for the pauses of a screen report (none for the printer).
  void request(const std::string& start, const std::string& end, char choice, int pauses = -1) {
    if (pauses < 0) pauses = (choice == 'P' || choice == 'p') ? 0 : 40;
    enter_or_type(start);
    enter_or_type(end);
    if (choice == 0) {
      console.press(keys::enter);
    } else {
      console.type(std::string(1, choice));
    }
    console.press(keys::enter, pauses);
  }
  void enter_or_type(const std::string& text) {
    if (text.empty()) {
      console.press(keys::enter);
    } else {
      console.type(text);
    }
  }

  // Every record of GOMEMLET.WRK in key order.
  std::vector<std::string> work_records() {
    std::vector<std::string> out;
    KeyedFile f(*files, Durability::scratch);
    if (!f.open_input(work_file_name, work_key_length).ok()) return out;
    std::string rec;
    if (f.start_not_less(std::string(work_key_length, '\0')).ok()) {
      while (f.read_next(rec).ok()) out.push_back(rec);
    }
    f.close();
    return out;
  }
  // The keys of the work records.
  std::vector<std::string> work_keys() {
    std::vector<std::string> out;
    for (const std::string& r : work_records()) out.push_back(r.substr(0, work_key_length));
    return out;
  }

  void list() { list_things_to_do(*state); }

  // The screen as it stood before each key was read, from the first read.
  struct Snapshot {
    std::vector<std::string> rows;  // rows[0] is row 1
    int cursor_row, cursor_column;
    bool prompt_blinking;  // the continue prompt's place in blinking reverse
    std::string row(int r) const { return rows[static_cast<std::size_t>(r - 1)]; }
    std::string text(int r, int column, int length) const {
      return row(r).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length));
    }
    std::string message() const { return text(24, 15, 52); }
  };
  std::vector<Snapshot> reads;
  void record_reads() {
    console.before_read = [this](ScriptedConsole& c) {
      Snapshot shot{{}, c.screen().cursor_row(), c.screen().cursor_column(),
                    c.screen().all_attr(25, 10, 31, Attribute::blinking_reverse)};
      for (int r = 1; r <= 25; ++r) shot.rows.push_back(c.screen().row_text(r));
      reads.push_back(std::move(shot));
    };
  }
};

// The work file key of a memlet on a day: YYMMDD, the time, the number.
inline std::string work_key(const std::string& yymmdd, const std::string& time, const std::string& number) {
  return yymmdd + (time.empty() ? std::string(5, ' ') : time) + number;
}

}  // namespace gm::test
