#pragma once
// The answer every entry gives to the key that ended its field.
#include "ui/screen_state.h"

namespace gm {

enum class KeyOutcome {
  leave,   // Esc: leave the entry at once
  again,   // F1 or a key with no meaning here, already answered
  check,   // Enter, or the field was filled
};

// F1 shows help; any key other than Esc, Enter or a filled field gets
// "BEG YOUR PARDON?" and a wait. The caller then enters its field again.
KeyOutcome answer_key(ScreenState& s, int code);

}  // namespace gm
