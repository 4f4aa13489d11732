#include "entry/sub_field.h"

#include <string_view>

#include "screens/help_viewer.h"
#include "screens/terminal.h"

namespace gm {

int accept_sub_field(RunState& s, int row, int column, std::span<char> field) {
  highlight_field(s, row, column, std::string_view(field.data(), field.size()));
  return accept_field(s, field, FieldKind::text);
}

void write_sub_field(RunState& s, int row, int column, std::span<const char> field) {
  write_at(s, row, column, std::string_view(field.data(), field.size()));
}

KeyOutcome answer_key(RunState& s, int code) {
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
