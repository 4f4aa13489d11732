#pragma once
// The screen toolkit's part of a run alone, for the tests of ui/: a scripted
// console with its screen model, a fixed clock, a memory printer and the
// ScreenState over them. Nothing of the floors above is built.
#include "support/fakes.h"
#include "support/scripted_console.h"
#include "ui/screen_state.h"

namespace gm::test {

struct TestScreen {
  ScriptedConsole console;
  FixedClock clock;
  MemoryPrinter printer;
  ScreenState state{console, clock, printer};

  ScreenModel& screen() { return console.screen(); }
};

}  // namespace gm::test
