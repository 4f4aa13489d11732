#pragma once
// The day listing's own state, with its work file, and ListingRun: the part
// of the run that the listing's routines take.
#include <cstddef>
#include <string>

#include "keyed_file/file_layer.h"
#include "keyed_file/file_status.h"
#include "keyed_file/keyed_file.h"
#include "records/calendar.h"
#include "records/day_index.h"
#include "records/listing_day.h"
#include "listing/work_batch.h"
#include "memlet_file/memlet_state.h"
#include "records/field.h"
#include "records/memlet_record.h"
#include "records/work_record.h"

namespace gm {

// GOMEMLET.WRK and its last status. The object lasts the run; each request
// opens the file emptied and closes it before it ends. A link under its name
// (to a memlet file, say) is refused rather than followed, and so is a file
// with other names, or one that is not a work file (a memlet file under the
// name): only a work file of its own is emptied.
struct WorkFile {
  explicit WorkFile(FileLayer& files) : file(files, Durability::scratch) { file.set_follow_links(false); }
  KeyedFile file;
  FileStatus status;
};

// What the day listing keeps from one request to the next.
struct ListingState {
  explicit ListingState(FileLayer& files) : work_file(files) {}

  // The request.
  char output_choice = 'S';  // 'S' screen or 'P' printer; the last accepted
  Field<6> start_date;       // MMDDYY
  Field<6> end_date;         // MMDDYY, blanks for the start date alone
  Field<6> today;            // YYMMDD, from the clock at each request

  // The calendar of the file's century, built by the first listing of a run.
  CalendarTable calendar;  // century 19
  bool calendar_built = false;
  CalendarTable20 calendar_20;
  bool calendar_20_built = false;

  // The days of the current listing, and which of them each memlet can
  // fall on at all.
  ListingDays listing_days;
  DayIndex day_index;

  // The work file, and the work records of the walk not yet written to it.
  WorkFile work_file;
  WorkBatch work_batch;
  // The walk's record areas, kept from one memlet to the next so that each
  // memlet only writes the bytes it uses: the memlet file's read buffer, how
  // much of current_memlet may hold more than spaces, and the work record
  // being built.
  std::string walk_read;
  std::size_t walk_used = MemletRecord::max_length;
  WorkRecord walk_record;

  // The report.
  int line_counter = 61;  // screen: row last used; printer: lines on the page
  Field<6> last_date;     // YYMMDD of the last day heading
};

// The run as the listing sees it: the memlet routines' view and the
// listing's own state, all kept by the run.
struct ListingRun : MemletRun {
  ListingState& listing;
};

}  // namespace gm
