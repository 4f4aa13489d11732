#pragma once
// The years a memlet file's two-digit years stand for, as the import needs
// them: century 19 holds 1986 to 1999, century 20 holds 2000 to 2099. An
// existing file's century is read from its control record; a new file is
// made in the century asked for, or today's.
#include "platform/clock.h"
#include "records/century.h"

namespace gm::tool {

constexpr bool century_holds(Century c, int year) { return year >= first_year_of(c) && year <= last_year_of(c); }
// A new memlet file's century: today's, 19 before 2000.
constexpr Century century_of(const CalendarDate& today) { return century_of_year(today.year); }

}  // namespace gm::tool
