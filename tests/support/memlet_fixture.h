#pragma once
// A test run with a memlet file open, as start-up leaves it, and shortcuts
// to the screen places of the main screen's memlet fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyed_file/keyed_file.h"
#include "support/test_run.h"

namespace gm::test {

class MemletFixture : public ::testing::Test {
 protected:
  RunState& s() { return *run.state; }
  ScreenModel& screen() { return run.screen(); }
  ScriptedConsole& console() { return run.console; }

  std::string number_on_screen() { return screen().text(6, 48, 6); }
  std::string message_line() { return screen().text(24, 15, 52); }
  std::string description_line(int k) { return screen().text(12 + k, 15, 50); }
  // Hour, minute, day field, month, day and year as the screen shows them.
  std::string fields_on_screen() {
    return screen().text(8, 21, 2) + "|" + screen().text(8, 24, 2) + "|" + screen().text(8, 41, 4) +
           "|" + screen().text(8, 58, 2) + "|" + screen().text(8, 61, 2) + "|" +
           screen().text(8, 64, 2);
  }
  static std::string padded(std::string text, std::size_t width = 52) {
    text.resize(width, ' ');
    return text;
  }
  // Every script must be used up exactly: a key left over means a prompt
  // that should have come did not.
  void expect_all_keys_used() { EXPECT_EQ(console().keys_left(), 0u) << screen().dump(); }

  // A memlet file as start-up creates it (zero-byte filler in the control
  // record), opened and read as start-up leaves it.
  void open_new_memlet_file() { open_raw({initial_control_record()}); }
  // A memlet file holding exactly these records, opened; the position is on
  // the control record (if any) and the record area is blank.
  void open_raw(const std::vector<std::string>& records) {
    {
      KeyedFile f(*run.files, Durability::scratch);
      ASSERT_TRUE(f.open_output("MEMLETS.DAT", memlet_key_length).ok());
      for (const auto& r : records) ASSERT_TRUE(f.write(r).ok());
      f.close();
    }
    ASSERT_TRUE(s().memlet.memlet_file.open_io("MEMLETS.DAT", memlet_key_length).ok());
    std::string control;
    (void)s().memlet.memlet_file.read(control_record_key, control);
    s().memlet.current_memlet.fill(' ');
  }

  // Opens the memlet file again after records() closed it, as it is.
  void reopen() { ASSERT_TRUE(s().memlet.memlet_file.open_io("MEMLETS.DAT", memlet_key_length).ok()); }

  TestRun run;
};

// What open_memlets writes: the control record, then the memlets.
inline std::vector<std::string> file_of(const std::vector<MemletValues>& memlets, std::string_view last) {
  std::vector<std::string> out{control_record_bytes(last)};
  for (const auto& m : memlets) out.push_back(memlet_bytes(m));
  return out;
}

// Memlets 3, 8 and 12, as in the paging examples.
inline std::vector<MemletValues> three_memlets() {
  return {{"000003", "09:05", "MON2", "^^15^^", "Three"},
          {"000008", "", "", "0101^^", "Eight"},
          {"000012", "23:59", "FRI^", "^^13^^", "Twelve"}};
}

}  // namespace gm::test
