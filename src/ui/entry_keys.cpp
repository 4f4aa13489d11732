/*
 * Maps the key that ended a field to the caller's next step. Tab and the other unlisted codes fall
 * to the default and get the message.
 */
#include "ui/entry_keys.h"

#include "ui/help_viewer.h"
#include "ui/terminal.h"

namespace gm {

KeyOutcome answer_key(ScreenState& s, int code) {
  switch (code) {
    case key_code::esc:
      return KeyOutcome::leave;
    case key_code::filled:
    case key_code::enter:
      return KeyOutcome::check;
    case scan::f1:
      show_help(s);
      return KeyOutcome::again;
    default:
      show_message_and_wait(s, beg_your_pardon);
      return KeyOutcome::again;
  }
}

}  // namespace gm
