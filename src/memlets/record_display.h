#pragma once
#include <string_view>

#include "app/run_state.h"

namespace gm {

void show_memlet(RunState& s);
void show_memlet_number(RunState& s, std::string_view number);
FileStatus read_and_show_memlet(RunState& s);
// Leading zeros as spaces; all zeros (or all spaces) as six spaces.
std::string zero_suppressed_number(std::string_view number);

}  // namespace gm
