#pragma once
// The P action: deletes in one pass the memlets whose dates lie wholly on or
// before a purge date the user gives.
#include "memlet_file/memlet_file.h"
#include "purge/purge_state.h"

namespace gm {

// The whole action; always gives the main screen back.
void purge_memlets(PurgeRun s);
// The purge request screen, screen "3": help gives it back while the purge
// owns it.
void paint_purge_screen(PurgeRun s);
// Reads purge_date at (19, 43) until it is accepted or Esc; returns the key
// code of the last entry.
int enter_purge_date(PurgeRun s);

// How a walk over the memlets ended.
enum class PurgeWalkEnd {
  end_of_file,    // every memlet was looked at
  read_failed,    // a read next failed other than at the end of the file
  delete_failed,  // a delete failed other than with an invalid key
};
// Reads every memlet from the current position on and deletes those the
// purge rule removes. Stops at the first failure that leaves the file's
// state in doubt.
PurgeWalkEnd purge_walk(PurgeRun s);

inline constexpr std::string_view invalid_purge_date = "INVALID DATE - HIT ENTER";
inline constexpr std::string_view error_deleting_memlet = "ERROR DELETING MEMLET RECORD-HIT ENTER";
inline constexpr std::string_view purge_stopped_on_delete =
    "ERROR DELETING MEMLET - PURGE STOPPED-HIT ENTER";
inline constexpr std::string_view purge_stopped_on_read =
    "ERROR READING MEMLET FILE - PURGE STOPPED-HIT ENTER";
// The purge's deletes could not be stored: the file is as it was before.
inline constexpr std::string_view purge_not_committed =
    "ERROR - MEMLETS NOT PURGED, FILE ERROR-HIT ENTER";
static_assert(purge_not_committed.size() <= 52);

}  // namespace gm
