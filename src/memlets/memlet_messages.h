/*
 * Fixed message texts in two groups. Outcomes and prompts are shown without a pause, while the
 * failure texts end in HIT ENTER and go through show_message_and_wait.
 */
#pragma once
// The texts the memlet actions put on the message line.
#include <string_view>

namespace gm::memlet_message {

// report_not_added picks this text for an invalid-key status and not_added for other failures.
inline constexpr std::string_view already_exists = "MEMLET RECORD ALREADY EXISTS";
inline constexpr std::string_view added = "ADDED NEW MEMLET RECORD";
inline constexpr std::string_view changed = "MEMLET RECORD HAS BEEN CHANGED";
inline constexpr std::string_view confirm_delete = "***  CONFIRM DELETE REQUEST (Y/N)";
inline constexpr std::string_view deleted = "MEMLET RECORD HAS BEEN DELETED";
inline constexpr std::string_view delete_ignored = "****      DELETE REQUEST IGNORED  ****";
inline constexpr std::string_view no_record_found = "NO RECORD FOUND";
inline constexpr std::string_view file_at_end = "MEMLET FILE AT END";

// Failures of the memlet file; each waits for a key.
inline constexpr std::string_view not_added = "ERROR - MEMLET NOT ADDED, FILE ERROR-HIT ENTER";
inline constexpr std::string_view not_changed_old_kept =
    "ERROR - MEMLET NOT CHANGED, OLD ONE KEPT-HIT ENTER";
inline constexpr std::string_view not_changed_missing =
    "ERROR - MEMLET NOT CHANGED, NOT IN FILE-HIT ENTER";
inline constexpr std::string_view not_deleted = "ERROR - MEMLET NOT DELETED, FILE ERROR-HIT ENTER";
inline constexpr std::string_view read_error = "ERROR READING MEMLET FILE-HIT ENTER";

// A failure text over 52 characters stops the build. The longest, not_changed_old_kept, has 50, so
// rewording it leaves room for two more.
static_assert(not_added.size() <= 52 && not_changed_old_kept.size() <= 52 &&
              not_changed_missing.size() <= 52 && not_deleted.size() <= 52 &&
              read_error.size() <= 52);

}  // namespace gm::memlet_message
