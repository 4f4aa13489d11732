/*
 * Asks for the purge date again and again until a key leaves the entry or the date is valid; the
 * caller tells these apart by the returned key code.
 */
#include "purge/purge.h"
#include "purge/purge_rule.h"
#include "ui/entry_keys.h"
#include "ui/terminal.h"

namespace gm {
namespace {
constexpr int date_row = 19;
constexpr int date_column = 43;
}  // namespace

int enter_purge_date(PurgeRun s) {
  Field<6>& date = s.purge.purge_date;
  for (;;) {
    // Written anew each round, so a refused date stays up for correction.
    write_at(s, date_row, date_column, date.view());
    move_cursor(s, date_row, date_column);
    const int code = accept_field(s, date, FieldKind::text);
    const KeyOutcome outcome = answer_key(s, code);
    if (outcome == KeyOutcome::leave) return code;
    if (outcome == KeyOutcome::again) continue;
    if (purge_date_valid(date, s.memlet.century)) return code;
    show_message_and_wait(s, invalid_purge_date);
  }
}

}  // namespace gm
