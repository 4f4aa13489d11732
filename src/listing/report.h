#pragma once
// The report of a listing: the work file read in key order, day by day, on
// the screen (a fresh screen for each day, a pause between screens) or on
// the printer (days following one another, a new page when one is full).
#include <string>

#include "records/work_record.h"
#include "records/field.h"
#include "listing/listing_state.h"

namespace gm {

inline constexpr std::string_view continue_prompt = " Press any key to continue.... ";
static_assert(continue_prompt.size() == 31);
inline constexpr std::string_view error_reading_work_file =
    "ERROR READING WORK FILE - HIT ENTER TO CONTINUE";

// The report's working areas, for one report.
struct Report {
  std::string stored;  // the record as read
  // The record's fixed part; its description goes straight from `stored`
  // into description_buffer, so work.description is not kept.
  WorkRecord work;
  Field<74> detail_line;
  // How much of description_buffer may hold anything but blanks.
  std::size_t description_used = 400;
};

// Expects end_of_file_flag "N", last_date blank, line_counter 61 and the work
// file open for input; reads it to its end.
void print_report(ListingRun s);
void report_record(ListingRun s, Report& report);
void day_heading(ListingRun s, const WorkRecord& work);
void report_detail(ListingRun s, Report& report);
void pause_screen(ListingRun s);

// The 29-character date text: "WEDNESDAY, JANUARY 1,1986" and blanks; the
// year reads in the file's century ("FRIDAY, JANUARY 15,2027").
Field<29> compose_heading_date(const WorkRecord& work, Century century = Century::c19);
// Twelve blanks, "THINGS TO DO FOR " and the date text: 58 characters.
Field<58> heading_line(const WorkRecord& work, Century century = Century::c19);
// The number (positions 1-7) and time (17-21) of a memlet's first line.
void put_number_and_time(const WorkRecord& work, Field<74>& detail_line);

}  // namespace gm
