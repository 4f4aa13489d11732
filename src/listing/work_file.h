#pragma once
// The expansion of the memlets into the work file: one work record for each
// day of the listing on which a memlet falls, and one no-activity record
// for each day on which none does.
#include "records/listing_day.h"
#include "listing/listing_state.h"

namespace gm {

inline constexpr std::string_view error_writing_work_file =
    "ERROR WRITING WORK FILE - HIT ENTER TO CONTINUE";
inline constexpr std::string_view error_opening_work_file =
    "ERROR OPENING WORK FILE - HIT ENTER TO CONTINUE";
inline constexpr std::string_view error_reading_memlets_in_walk =
    "ERROR READING MEMLET FILE - HIT ENTER TO CONTINUE";

// Handles the next memlet of the memlet file, or its end (then the
// no-activity records). Sets end_of_file_flag to "Y" when the walk is over:
// at the end of the memlet file, after a failed write, or after a failed
// read, so the caller repeats it until the flag is "Y".
void select_memlets(ListingRun s);

// Makes the work record of current_memlet for day i (from 0). Records are
// held and written in key order at the end of the walk, or whenever enough
// are held; false (after the message and its wait) when a write failed.
bool write_work_record(ListingRun s, std::size_t i);

// One no-activity record for each day of the listing without a work record;
// the held records must have been written.
void write_no_activity_records(ListingRun s);

}  // namespace gm
