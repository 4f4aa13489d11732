#pragma once
// The clock of the real program when a test runs it: libfaketime, preloaded
// into the program alone, makes its system date start at the date the test
// means. The program itself has no way to be told a date.
#include <string>
#include <string_view>
#include <vector>

namespace gm::test {

// The date every test of the real program runs at unless it says another:
// a day before 2000, so that a new memlet file is of century 19, and after
// 1998, so that today's date is refused by the listing and the purge, as
// the tests written for century 19 expect.
inline constexpr std::string_view default_program_date = "1999-12-31 12:00:00";

// "NAME=value" strings that make a program's clock start at `date`
// ("YYYY-MM-DD HH:MM:SS", local time) and run on from there; none for an
// empty date (the real clock). `asan_options` is the ASAN_OPTIONS the
// program would get otherwise: it is kept, with the link order check off,
// which a preloaded library would fail.
std::vector<std::string> program_clock_env(std::string_view date, std::string_view asan_options);
// The same for this process's environment: the strings to add or replace.
std::vector<std::string> program_clock_env(std::string_view date);
// Sets them in this process's environment (in a child before exec).
void set_program_clock(std::string_view date);
// The same as words for a shell command line: "NAME='value' ...".
std::string program_clock_assignments(std::string_view date);

// The date as the program's screens show it, MMDDYY.
std::string program_date_mmddyy(std::string_view date);

}  // namespace gm::test
