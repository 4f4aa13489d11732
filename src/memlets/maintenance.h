#pragma once
#include "records/field.h"
#include "memlet_file/memlet_state.h"

namespace gm {

// The memlet number entry of change, delete and inquiry. Returns Enter or
// Esc; the field then holds a number other than 000000, or six spaces.
int enter_memlet_number(MemletRun s);

void add_memlet(MemletRun s);
void change_memlet(MemletRun s);
void delete_memlet(MemletRun s);

// Draws line 1 of description_buffer highlighted and runs the editor;
// returns the key that ended it.
int start_description_editor(MemletRun s);

// Writes the new memlet from current_memlet and description_buffer under
// number; true when it was stored (the caller gives the number back
// otherwise).
bool store_new_memlet(MemletRun s, const Field<6>& number);
// Time, day, date and description in turn; false when one was left with Esc.
bool edit_memlet_fields(MemletRun s);
// Replaces the memlet in the file with the edited one.
void store_changed_memlet(MemletRun s);
// Deletes the memlet in current_memlet after a Y; true when it is gone.
bool delete_current_memlet(MemletRun s);

}  // namespace gm
