#pragma once
#include <cstddef>
#include <string>

#include "keyed_file/file_status.h"
#include "records/calendar.h"
#include "records/day_index.h"
#include "records/listing_day.h"
#include "listing/work_batch.h"
#include "memlet_file/memlet_state.h"
#include "records/field.h"
#include "records/memlet_record.h"
#include "records/work_record.h"

namespace gm {

// What the day listing keeps from one request to the next.
struct ListingState {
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

  // The work records of the walk not yet written, and the work file's last
  // status.
  WorkBatch work_batch;
  FileStatus work_status;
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

// The run as the listing sees it. MemletRun is a virtual base, so that the
// whole run, which is also the purge's, holds one of it.
struct ListingRun : virtual MemletRun {
  ListingRun(Console& console_, Clock& clock_, Printer& printer_, FileLayer& files_)
      : MemletRun(console_, clock_, printer_, files_) {}
  ListingState listing;
};

}  // namespace gm
