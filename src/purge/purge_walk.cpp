#include "memlet_file/memlet_file.h"
#include "purge/purge.h"
#include "purge/purge_rule.h"
#include "ui/terminal.h"

namespace gm {

PurgeWalkEnd purge_walk(PurgeRun s) {
  while (s.memlet.end_of_file_flag != 'Y') {
    const FileStatus read = read_next_memlet(s);
    if (s.memlet.end_of_file_flag == 'Y') break;
    if (!read.ok()) {
      // The position is in doubt: reading on could show the same memlet
      // again, so the walk stops here.
      show_message_and_wait(s, purge_stopped_on_read);
      return PurgeWalkEnd::read_failed;
    }
    // The control record has no date; whatever its filler holds, it stays.
    if (s.memlet.current_memlet.memlet_number == control_record_key) continue;
    if (!purge_deletes(s.memlet.current_memlet, s.purge.purge_date, s.purge.purge_bound)) continue;
    const FileStatus deleted = delete_memlet_record(s);
    if (deleted.ok()) continue;
    if (deleted.invalid_key()) {
      // Already gone: nothing is lost by going on.
      show_message_and_wait(s, error_deleting_memlet);
      continue;
    }
    // The file refused a change; whether this memlet is still there is
    // unknown, so nothing more is deleted.
    show_message_and_wait(s, refused_change_message(deleted, purge_stopped_on_delete));
    return PurgeWalkEnd::delete_failed;
  }
  return PurgeWalkEnd::end_of_file;
}

}  // namespace gm
