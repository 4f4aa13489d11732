/*
 * Turns the command's words into a NotifyOptions in one pass from left to right. The two helpers
 * check numbers and times, and a word or value that does not fit ends the parse with nullopt, so
 * no half-filled options get out. An option not given keeps its default, and one given again
 * replaces its earlier value.
 */
#include "tool/notify_options.h"

#include <charconv>

namespace gm::tool {
namespace {

// A whole number of digits only, from 0 to at_most.
std::optional<int> number_up_to(const std::string& text, int at_most) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  // from_chars takes a minus sign and stops at the first character that is no digit, so "-0" and
  // "15x" are caught by the sign and end tests. A number too large for int shows in ec.
  if (text.empty() || text[0] == '+' || text[0] == '-' || ec != std::errc() || stop != end || value > at_most)
    return std::nullopt;
  return value;
}

// "HH:MM" from 00:00 to 23:59, as minutes after midnight.
std::optional<int> clock_time(const std::string& text) {
  if (text.size() != 5 || text[2] != ':') return std::nullopt;
  const auto hour = number_up_to(text.substr(0, 2), 23);
  const auto minute = number_up_to(text.substr(3, 2), 59);
  if (!hour || !minute) return std::nullopt;
  return *hour * 60 + *minute;
}

}  // namespace

std::optional<NotifyOptions> parse_notify_options(std::span<const std::string> args) {
  NotifyOptions o;
  bool have_file = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--before" && has_value) {
      const auto m = number_up_to(args[++i], notify_max_before_minutes);
      if (!m) return std::nullopt;
      o.before_minutes = *m;
    } else if (a == "--day-start" && has_value) {
      const auto m = clock_time(args[++i]);
      if (!m) return std::nullopt;
      o.day_start_minutes = *m;
    } else if (a == "--catch-up") {
      o.catch_up = true;
    } else if (a == "--wait-for-file") {
      o.wait_for_file = true;
    } else if (a == "--exec" && has_value && args[i + 1] != "--") {
      // PROGRAM is the next word whatever it looks like; the first "--"
      // ends its arguments.
      o.exec.clear();
      std::size_t j = i + 1;
      for (; j < args.size() && args[j] != "--"; ++j) o.exec.push_back(args[j]);
      if (j == args.size()) return std::nullopt;
      // i rests on the closing "--" and the loop steps past it, so more options or FILE may
      // follow.
      i = j;
    } else if (a.starts_with("-") || have_file) {
      // An option that lacks its value also ends here, as has_value is false for the last word.
      return std::nullopt;
    } else {
      o.file = a;
      have_file = true;
    }
  }
  return o;
}

}  // namespace gm::tool
