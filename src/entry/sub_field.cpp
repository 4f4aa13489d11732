/*
 * Passes one sub-field to the terminal routines as a view of the caller's own characters, so what
 * is typed goes straight into the field.
 */
#include "entry/sub_field.h"

#include <string_view>

#include "ui/terminal.h"

namespace gm {

int accept_sub_field(ScreenState& s, int row, int column, std::span<char> field) {
  highlight_field(s, row, column, std::string_view(field.data(), field.size()));
  return accept_field(s, field, FieldKind::text);
}

void write_sub_field(ScreenState& s, int row, int column, std::span<const char> field) {
  write_at(s, row, column, std::string_view(field.data(), field.size()));
}

}  // namespace gm
