#pragma once
// Everything one test needs to drive the program's routines: a scripted
// console with its screen model, a fixed clock, a memory printer, the real
// file layer in a temporary directory, and the run's shared state with the
// main screen up, as the program's main screen holds it for the run.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_state.h"
#include "ui/screen_owner.h"
#include "support/fakes.h"
#include "support/memlet_bytes.h"
#include "support/scripted_console.h"

namespace gm::test {

struct TestRun {
  TestRun();
  ~TestRun();

  TempDir dir;
  ScriptedConsole console;
  FixedClock clock;
  MemoryPrinter printer;
  std::unique_ptr<FileLayer> files;
  std::unique_ptr<RunState> state;
  // The main screen's owner over state, as run_main_screen installs it:
  // help from the main screen gives it back with the memlet shown.
  std::unique_ptr<ScreenOwner> main_screen;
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
  // Makes `layer` the run's file layer with a new run state; nothing is open.
  void use_layer(std::unique_ptr<FileLayer> layer);
  ScreenModel& screen() { return console.screen(); }
};

}  // namespace gm::test
