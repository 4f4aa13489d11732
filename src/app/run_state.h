#pragma once
// The shared state of one run, made of the parts of the floors below as its
// members: the screen (ScreenState), the main screen's own state, the memlet
// file with its record area (MemletState), the listing's and the purge's
// own state, and start-up's. Each routine takes the smallest part it needs,
// and the run hands it that part: ScreenState (the screen toolkit),
// MemletState (the memlet file alone), MemletRun (the screen and the memlet
// file: the entries and the memlet actions), ListingRun and PurgeRun (those
// and the action's own state).
#include <string>

#include "keyed_file/file_layer.h"
#include "listing/listing_state.h"
#include "memlet_file/memlet_state.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/printer.h"
#include "purge/purge_state.h"
#include "records/field.h"
#include "ui/screen_state.h"

namespace gm {

struct RunState {
  RunState(Console& console_, Clock& clock_, Printer& printer_, FileLayer& files_)
      : screen(console_, clock_, printer_), memlet(files_), listing(files_), files(files_) {}
  // Its parts are referred to by the views it hands out.
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  ScreenState screen;
  MainScreen main_screen;
  MemletState memlet;
  ListingState listing;
  PurgeState purge;

  // Start-up: the files it reads and checks (the control file, the memlet
  // file's name and its neighbours), the name typed, and why start-up
  // refused the memlet file, in plain words, for the line on standard error
  // once the terminal is the user's again (empty otherwise).
  FileLayer& files;
  Field<30> memlet_file_name;
  std::string refusal_reason;

  // The parts as the routines take them.
  operator ScreenState&() { return screen; }
  operator MemletState&() { return memlet; }
  operator MemletRun() { return {screen, main_screen, memlet}; }
  operator ListingRun() { return {{screen, main_screen, memlet}, listing}; }
  operator PurgeRun() { return {{screen, main_screen, memlet}, purge}; }
};

}  // namespace gm
