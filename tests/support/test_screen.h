#pragma once
// The screen toolkit's part of a run alone, for the tests of ui/: a scripted
// console with its screen model, a fixed clock, a memory printer and the
// ScreenState over them. Nothing of the floors above is built.
#include "keyed_file/file_layer.h"
#include "support/fakes.h"
#include "support/scripted_console.h"
#include "ui/screen_state.h"

namespace gm::test {

struct TestScreen {
  ScriptedConsole console;
  FixedClock clock;
  MemoryPrinter printer;
  PosixFileLayer files;
  ScreenState state{console, clock, printer, files};

  ScreenModel& screen() { return console.screen(); }
};

}  // namespace gm::test
