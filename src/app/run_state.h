#pragma once
// The shared state of one run, passed by reference to every routine. It is
// made of the parts of the floors below; each routine takes the smallest
// part it needs: ScreenState (the screen toolkit), MemletRun (the screen
// and the memlet file: the entries and the memlet actions), ListingRun and
// PurgeRun (those and the action's own state).
#include <string>

#include "keyed_file/file_layer.h"
#include "listing/listing_state.h"
#include "memlet_file/memlet_state.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/printer.h"
#include "purge/purge_state.h"
#include "records/field.h"

namespace gm {

struct RunState : ListingRun, PurgeRun {
  RunState(Console& console_, Clock& clock_, Printer& printer_, FileLayer& files_)
      : MemletRun(console_, clock_, printer_, files_),
        ListingRun(console_, clock_, printer_, files_),
        PurgeRun(console_, clock_, printer_, files_),
        files(files_) {}

  // The files of start-up: the control file, the memlet file's name and
  // its neighbours.
  FileLayer& files;

  // Start-up.
  Field<30> memlet_file_name;
  // Why start-up refused the memlet file, in plain words, for the line on
  // standard error once the terminal is the user's again; empty otherwise.
  std::string refusal_reason;
};

}  // namespace gm
