#pragma once
// The memlet file with its record area, the main screen's own state, and
// MemletRun: the part of the run that the memlet routines, the entries and
// the memlet actions work on.
#include "keyed_file/file_layer.h"
#include "keyed_file/file_status.h"
#include "keyed_file/keyed_file.h"
#include "records/century.h"
#include "records/field.h"
#include "records/memlet_record.h"
#include "ui/screen_state.h"

namespace gm {

// The memlet file, its record area and description working copy, the number
// counter and the flags of the memlet file routines.
struct MemletState {
  explicit MemletState(FileLayer& files) : memlet_file(files, Durability::synced) {}

  MemletRecord current_memlet;  // changed only through edit_current_memlet
  Field<400> description_buffer;
  Field<6> last_memlet_number{"000000"};
  // What the file's two-digit years mean, from its control record at
  // start-up; every rewrite of the control record keeps it.
  Century century = Century::c19;
  char found_flag = 'N';
  char end_of_file_flag = 'N';
  bool memlet_shown = false;  // current_memlet is on the main screen
  KeyedFile memlet_file;
  FileStatus memlet_status;
};

// Every change to current_memlet goes through here, so that one search for
// the name finds them all; reading it needs no such call.
inline MemletRecord& edit_current_memlet(MemletState& s) { return s.current_memlet; }

// The main screen's own state, beside the memlet it shows.
struct MainScreen {
  // The ACTION field: the last character typed into it, valid or not; Esc
  // stores E. Enter alone repeats the last action.
  char action_letter = 'A';
};

// The screen, the main screen and the memlet file, as the routines that
// work on all three take them: a view of references to parts that the run
// keeps, passed by value. It hands the screen or the memlet file on to the
// routines that take one of them alone.
struct MemletRun {
  ScreenState& screen;
  MainScreen& main_screen;
  MemletState& memlet;

  operator ScreenState&() const { return screen; }
  operator MemletState&() const { return memlet; }
};

}  // namespace gm
