// Placeholders until the real routines land; each owner deletes its part.
#include "entry/date_entry.h"
#include "entry/description_editor.h"
#include "entry/time_day_entry.h"
namespace gm {
int enter_time(RunState&) { return 27; }
int enter_day(RunState&) { return 27; }
int enter_date(RunState&) { return 27; }
int edit_description(RunState&) { return 27; }
}  // namespace gm
