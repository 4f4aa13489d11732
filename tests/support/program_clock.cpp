/*
 * Builds the NAME=value strings in one function; the others take ASAN_OPTIONS from this process,
 * set the strings with setenv or quote them for a shell. An empty date yields no strings, so then
 * nothing is set and the shell text is empty.
 */
#include "support/program_clock.h"

#include <cstdlib>
#include <stdexcept>

namespace gm::test {

std::vector<std::string> program_clock_env(std::string_view date, std::string_view asan_options) {
  if (date.empty()) return {};
  std::string asan = "ASAN_OPTIONS=";
  asan += asan_options;
  if (!asan_options.empty()) asan += ':';
  asan += "verify_asan_link_order=0";
  return {"LD_PRELOAD=" GOMEMLET_LIBFAKETIME, "FAKETIME=@" + std::string(date),
          // Timeouts (the Esc of a key sequence) keep the real pace.
          "FAKETIME_DONT_FAKE_MONOTONIC=1", "DONT_FAKE_MONOTONIC=1", asan};
}

std::vector<std::string> program_clock_env(std::string_view date) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return program_clock_env(date, asan ? asan : "");
}

void set_program_clock(std::string_view date) {
  for (const std::string& e : program_clock_env(date)) {
    // Splits at the first '=' because a value may hold more of them, as in
    // ASAN_OPTIONS=verify_asan_link_order=0.
    const std::size_t eq = e.find('=');
    setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
}

std::string program_clock_assignments(std::string_view date) {
  std::string out;
  for (const std::string& e : program_clock_env(date)) {
    const std::size_t eq = e.find('=');
    // The values hold no single quote.
    out += e.substr(0, eq + 1) + "'" + e.substr(eq + 1) + "' ";
  }
  return out;
}

std::string program_date_mmddyy(std::string_view date) {
  if (date.size() < 10) throw std::invalid_argument("date");
  // For example, "1999-12-31 12:00:00" gives 12, 31 and 99, joined as "123199".
  return std::string(date.substr(5, 2)) + std::string(date.substr(8, 2)) + std::string(date.substr(2, 2));
}

}  // namespace gm::test
