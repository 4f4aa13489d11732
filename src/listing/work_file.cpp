#include "listing/work_file.h"

#include <cstring>

#include "records/memlet_falls_on.h"
#include "records/work_record.h"
#include "memlet_file/memlet_file.h"
#include "ui/terminal.h"

namespace gm {
namespace {

void set_day(WorkRecord& work, const ListingDay& day) {
  work.work_year = day.date_year;
  work.work_month = day.date_month;
  work.work_day = day.date_day;
  work.weekday_name = day.weekday_name;
}

// Every failed write stops the build: a duplicate, a full disk, or a file
// that could not be written at all. Going on would list days as empty that
// are not.
bool check_write(ListingRun s, FileStatus status) {
  s.listing.work_file.status = status;
  if (status.ok()) return true;
  show_message_and_wait(s, error_writing_work_file);
  return false;
}

bool write(ListingRun s, const WorkRecord& work, std::size_t length) {
  return check_write(s, s.listing.work_file.file.write(work.record(length)));
}

bool write_held_records(ListingRun s) {
  if (s.listing.work_batch.empty()) return true;
  return check_write(s, s.listing.work_batch.write_all(s.listing.work_file.file));
}

}  // namespace

void select_memlets(ListingRun s) {
  const FileStatus read = read_next_memlet(s, s.listing.walk_read, s.listing.walk_used);
  if (s.memlet.end_of_file_flag == 'Y') {
    if (write_held_records(s)) write_no_activity_records(s);
    return;
  }
  if (!read.ok()) {
    // A memlet that cannot be read would be read again forever; the walk
    // ends and the report shows what was written.
    show_message_and_wait(s, error_reading_memlets_in_walk);
    s.memlet.end_of_file_flag = 'Y';
    (void)write_held_records(s);
    return;
  }
  // Only the days the memlet can fall on are tested, in their order.
  for (const DayIndex::Position i : s.listing.day_index.candidates(s.memlet.current_memlet)) {
    ListingDay& day = s.listing.listing_days[i];
    if (!day.in_use()) continue;
    if (memlet_falls_on(s.memlet.current_memlet, day) && !write_work_record(s, i)) {
      s.memlet.end_of_file_flag = 'Y';
      return;
    }
  }
}

bool write_work_record(ListingRun s, std::size_t i) {
  ListingDay& day = s.listing.listing_days[i];
  day.has_entries = 'Y';
  const MemletRecord& m = s.memlet.current_memlet;
  const int length = stored_description_length(m);
  // Only the fixed part is built here, every byte of it written below; the
  // description goes from the memlet straight into the batch.
  WorkRecord& work = s.listing.walk_record;
  put_description_length(work.description_length, length);
  set_day(work, day);
  std::memcpy(work.work_time.data(), m.time_hour.data(), 5);  // hour, separator, minute
  work.work_number = m.memlet_number;
  s.listing.work_batch.add(i, work.record(WorkRecord::fixed_length),
                           std::string_view(m.description.data(), static_cast<std::size_t>(length)));
  return !s.listing.work_batch.full() || write_held_records(s);
}

void write_no_activity_records(ListingRun s) {
  WorkRecord work;
  work.work_time.fill(' ');
  work.work_number.assign(no_activity_number);
  put_description_length(work.description_length, static_cast<int>(no_activity_text.size()));
  std::memcpy(work.description.data(), no_activity_text.data(), no_activity_text.size());
  for (const ListingDay& day : s.listing.listing_days) {
    if (!day.in_use()) break;
    if (day.has_entries == 'Y') continue;
    set_day(work, day);
    if (!write(s, work, WorkRecord::fixed_length + no_activity_text.size())) return;
  }
}

}  // namespace gm
