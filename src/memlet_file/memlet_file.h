#pragma once
// The memlet file: the keyed file of MemletRecords and the control record
// "000000" that holds last_memlet_number, and the routines every action
// shares. Each routine keeps the operation's status in memlet_status.
#include <cstddef>

#include "records/memlet_record.h"
#include "memlet_file/memlet_state.h"

namespace gm {

// Read by the key in current_memlet. An invalid key prepares (without
// showing) "MEMLET RECORD DOES NOT EXIST"; anything else sets found_flag.
FileStatus read_memlet(MemletRun s);
// Read next into current_memlet; end of file sets end_of_file_flag.
FileStatus read_next_memlet(MemletState& s);
// The same for a walk that reads memlet after memlet: the record is read
// into buffer, kept from call to call, and `used` (MemletRecord::max_length
// when not known) tells how much of current_memlet may hold anything but
// spaces, so that only that much is blanked; it is brought up to date.
FileStatus read_next_memlet(MemletState& s, std::string& buffer, std::size_t& used);
// Rewrites the control record with last_memlet_number; leaves
// current_memlet holding the control record.
void update_control_record(MemletRun s);
// The description's length: the position of its last non-space character.
int measure_description(const MemletState& s);
// Stores the first length characters of description_buffer in
// current_memlet; returns the record length, 29 + length.
std::size_t pack_description(MemletState& s, int length);

// The plain file operations on current_memlet's key or bytes.
FileStatus start_memlet_not_less(MemletState& s);
FileStatus start_memlet_greater(MemletState& s);
// Puts "000000" into memlet_number and starts greater than it, so the next
// read next gives the lowest memlet, behind the control record.
FileStatus start_behind_control_record(MemletState& s);
FileStatus write_memlet(MemletState& s, std::size_t length);
FileStatus delete_memlet_record(MemletState& s);
// Delete and write again as one commit: a failure keeps the old version.
FileStatus replace_memlet(MemletState& s, std::size_t length);

// The memlet file takes no more changes until the program is started again:
// its name leads to another file now ("99"), or a failure left unknown
// whether the last change reached the disk ("98").
inline constexpr std::string_view file_replaced_message =
    "FILE REPLACED BY ANOTHER PROGRAM - RESTART-HIT ENTER";
inline constexpr std::string_view change_may_be_stored_message =
    "ERROR - LAST CHANGE MAY BE STORED, RESTART-HIT ENTER";
static_assert(file_replaced_message.size() <= 52 && change_may_be_stored_message.size() <= 52);
// What the message line says of a change the memlet file refused with
// `status`: one of those two, or else `otherwise`, the action's own text.
std::string_view refused_change_message(FileStatus status, std::string_view otherwise);

inline constexpr std::string_view memlet_does_not_exist = "MEMLET RECORD DOES NOT EXIST";
// The listing and the purge find no memlet behind the control record.
inline constexpr std::string_view error_reading_memlet_file = "ERROR READING MEMLET FILE";

}  // namespace gm
