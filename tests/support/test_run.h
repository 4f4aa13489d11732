#pragma once
// Everything one test needs to drive the program's routines: a scripted
// console with its screen model, a fixed clock, a memory printer, the real
// file layer in a temporary directory, and the run's shared state.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/memlet_record.h"
#include "app/run_state.h"
#include "support/fakes.h"
#include "support/scripted_console.h"

namespace gm::test {

struct MemletValues {
  std::string number;       // "000003"
  std::string time;         // "09:05" or "" for none
  std::string day;          // "MON2", or "" for none
  std::string date;         // "MMDDYY" with ^^ allowed, e.g. "^^15^^"
  std::string description;  // up to 400 characters, trailing spaces dropped
};

// The stored bytes of a memlet (29 + length characters).
std::string memlet_bytes(const MemletValues& m);
// The control record as update_control_record writes it.
std::string control_record_bytes(std::string_view last_number, Century century = Century::c19);
// The control record as a new memlet file holds it (zero-byte filler).
std::string initial_control_record(Century century = Century::c19);

struct TestRun {
  TestRun();
  ~TestRun();

  TempDir dir;
  ScriptedConsole console;
  FixedClock clock;
  MemoryPrinter printer;
  std::unique_ptr<FileLayer> files;
  std::unique_ptr<RunState> state;
  // The century of the memlet files open_memlets writes.
  Century century = Century::c19;

  // Writes a memlet file with the control record and the memlets and opens
  // it as the run's memlet file, as start-up would.
  void open_memlets(const std::vector<MemletValues>& memlets, std::string_view last_number = "",
                    const std::string& name = "MEMLETS.DAT");
  // Every record of a memlet file in key order. Closes the run's memlet
  // file first (an open file is locked).
  std::vector<std::string> records(const std::string& name = "MEMLETS.DAT");
  // Makes `layer` the run's file layer with a new run state, and opens the
  // memlet file written before through it, as start-up would: the layer
  // takes the file as it finds it for durable.
  void reopen_through(std::unique_ptr<FileLayer> layer, const std::string& name = "MEMLETS.DAT");
  ScreenModel& screen() { return console.screen(); }
};

}  // namespace gm::test
