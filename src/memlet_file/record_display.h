#pragma once
#include <string_view>

#include "memlet_file/memlet_state.h"

namespace gm {

// The memlet in current_memlet on the main screen; description_buffer is
// loaded from it.
void show_memlet(MemletRun s);
// Its time, day field and date alone.
void show_memlet_fields(MemletRun s);
void show_memlet_number(ScreenState& s, std::string_view number);
FileStatus read_and_show_memlet(MemletRun s);
// Leading zeros as spaces; all zeros (or all spaces) as six spaces.
std::string zero_suppressed_number(std::string_view number);

}  // namespace gm
