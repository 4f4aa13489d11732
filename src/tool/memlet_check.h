#pragma once
// Checks of stored records: that a memlet record or the control record has
// the layout of the memlet file and every field one of the forms the entry
// screens store. Used by verify (on a file) and by load (on a dump).
#include <string>
#include <string_view>
#include <vector>

#include "records/memlet_record.h"

namespace gm::tool {

// The problems name the fields' bytes in UTF-8, each as its code page 437
// glyph, as the printed report shows them: no control byte of a record
// reaches a terminal through them.

// Each problem of one memlet field, as short sentences; empty when good.
// The number must be 000001-999999; the time blank or HH:MM with an hour
// 00-24 and a minute 00-59 (compared as text, as the time entry does); the
// day field four blanks or MON..SUN with 1-5 or ^; month 01-12, day 01-31,
// year 86-99 in a century-19 file and 00-99 in a century-20 one, each or ^^.
void check_number(std::string_view number, std::vector<std::string>& problems);
void check_time(std::string_view time, std::vector<std::string>& problems);
void check_day_field(std::string_view day_field, std::vector<std::string>& problems);
void check_date(std::string_view mmddyy, std::vector<std::string>& problems, Century century = Century::c19);
// 1 to 400 characters of codes 32-255, its last one not a space.
void check_description(std::string_view description, std::vector<std::string>& problems);

// The whole stored memlet record: length 30-429, description_length that
// matches, reserved blanks, and every field above, the year by the file's
// century.
std::vector<std::string> check_memlet_record(std::string_view record, Century century = Century::c19);
// The control record: 30 characters, key "000000", six digits of
// last_memlet_number, "001" at offset 26. The filler is not looked at
// (but for the century mark, which century_of_control_record reads).
std::vector<std::string> check_control_record(std::string_view record);

// last_memlet_number of a control record that passed the check.
std::string control_last_number(std::string_view control_record);
// The control record as the program rewrites it (filler of spaces), with
// the mark of a century-20 file.
std::string make_control_record(std::string_view last_number, Century century = Century::c19);

}  // namespace gm::tool
