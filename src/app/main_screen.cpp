#include "app/main_screen.h"

#include <span>
#include <string>
#include <string_view>

#include "listing/list_things_to_do.h"
#include "memlets/inquiry.h"
#include "memlets/maintenance.h"
#include "memlet_file/record_display.h"
#include "purge/purge.h"
#include "ui/entry_keys.h"
#include "ui/screen_owner.h"
#include "ui/terminal.h"

namespace gm {
namespace {

// These letters must stay in step with the cases of run_action.
constexpr std::string_view kMustBeAction = "MUST BE A,B,C,D,E,F,I,L OR P-HIT ENTER TO CONTINUE";

bool is_end(char letter) { return letter == 'E' || letter == 'e'; }

// Runs the action of a letter; false when the letter names none.
bool run_action(RunState& s, char letter) {
  switch (letter) {
    case 'A': case 'a': add_memlet(s); return true;
    case 'C': case 'c': change_memlet(s); return true;
    case 'I': case 'i': inquire_memlet(s); return true;
    case 'D': case 'd': delete_memlet(s); return true;
    case 'F': case 'f': page_forward(s); return true;
    case 'B': case 'b': page_back(s); return true;
    case 'L': case 'l': list_things_to_do(s); return true;
    case 'P': case 'p': purge_memlets(s); return true;
    // E counts as a valid action but does nothing here; run_main_screen sees the letter and stops.
    case 'E': case 'e': return true;
    default: return false;
  }
}

}  // namespace

void dispatch_action(RunState& s) {
  std::span<char> letter(&s.main_screen.action_letter, 1);
  for (;;) {
    highlight_field(s, action_row, action_column, std::string_view(letter.data(), 1));
    const int code = accept_field(s, letter, FieldKind::text);
    const KeyOutcome outcome = answer_key(s, code);
    if (outcome == KeyOutcome::leave) {
      s.main_screen.action_letter = 'E';
      return;
    }
    if (outcome == KeyOutcome::again) continue;
    write_at(s, action_row, action_column, std::string_view(letter.data(), 1));
    show_message(s, banner_text);
    if (run_action(s, s.main_screen.action_letter)) return;
    // The wrong letter stays in the field, so Enter shows the message again.
    show_message_and_wait(s, kMustBeAction);
  }
}

void repaint_main_screen(MemletRun s) {
  paint_main_screen(s);
  show_memlet(s);
}

void run_main_screen(RunState& s) {
  // The main screen is up for the whole run; the actions' own screens come
  // and go above it.
  const ScreenOwner main_screen(s, '1', [&s] { repaint_main_screen(s); });
  paint_main_screen(s);
  do {
    dispatch_action(s);
  } while (!is_end(s.main_screen.action_letter));
}

}  // namespace gm
