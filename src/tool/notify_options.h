#pragma once
// The command line of `gomemlet-tool notify`.
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gm::tool {

inline constexpr int notify_max_before_minutes = 1440;

struct NotifyOptions {
  int before_minutes = 0;             // --before: announce this much ahead
  int day_start_minutes = 8 * 60;     // --day-start: when untimed memlets are announced
  bool catch_up = false;              // announce at start what passed earlier today
  bool wait_for_file = false;         // a missing or bad FILE is waited for
  std::vector<std::string> exec;      // --exec PROGRAM ARG... --; empty: none
  std::string file;                   // empty: the one named in GOMEMLET.CTL
};

// The words after "notify"; nothing when they do not make a command line:
// an unknown option, a value out of range, --exec without its closing
// "--", or more than one FILE.
std::optional<NotifyOptions> parse_notify_options(std::span<const std::string> args);

}  // namespace gm::tool
