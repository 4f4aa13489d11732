#pragma once
// The years a memlet file's two-digit years stand for: century 19 holds
// 1986 to 1999, century 20 holds 2000 to 2099. A memlet file will carry
// its century in its control record; until it is read from there, the
// import is told it: a new file is made in the century asked for (or
// today's), and an existing file counts as century 19, which every file
// written so far is.
#include "platform/clock.h"

namespace gm::tool {

enum class Century { nineteen = 19, twenty = 20 };

constexpr int first_year_of(Century c) { return c == Century::nineteen ? 1986 : 2000; }
constexpr int last_year_of(Century c) { return c == Century::nineteen ? 1999 : 2099; }
constexpr bool century_holds(Century c, int year) { return year >= first_year_of(c) && year <= last_year_of(c); }
// A new memlet file's century: today's, 19 before 2000.
constexpr Century century_of(const CalendarDate& today) {
  return today.year < 2000 ? Century::nineteen : Century::twenty;
}

}  // namespace gm::tool
