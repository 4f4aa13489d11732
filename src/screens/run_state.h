#pragma once
#include <string>

#include "keyed_file/file_layer.h"
#include "keyed_file/file_status.h"
#include "keyed_file/keyed_file.h"
#include "listing/listing_state.h"
#include "memlets/memlet_record.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/printer.h"
#include "purge/purge_state.h"
#include "screens/field.h"

namespace gm {

// The shared state of one run, passed by reference to every routine.
struct RunState {
  RunState(Console& console_, Clock& clock_, Printer& printer_, FileLayer& files_)
      : console(console_), clock(clock_), printer(printer_), files(files_),
        memlet_file(files_, Durability::synced) {}

  // The world outside.
  Console& console;
  Clock& clock;
  Printer& printer;
  FileLayer& files;

  // Screen conventions.
  Field<52> message_text;
  Field<1> reply_char;
  char current_screen = '1';

  // Main screen.
  char action_letter = 'A';
  bool memlet_shown = false;

  // Start-up.
  Field<30> memlet_file_name;
  // Why start-up refused the memlet file, in plain words, for the line on
  // standard error once the terminal is the user's again; empty otherwise.
  std::string refusal_reason;

  // The memlet file and its record area.
  MemletRecord current_memlet;
  Field<400> description_buffer;
  Field<6> last_memlet_number{"000000"};
  char found_flag = 'N';
  char end_of_file_flag = 'N';
  KeyedFile memlet_file;
  FileStatus memlet_status;

  ListingState listing;
  PurgeState purge;
};

}  // namespace gm
