#include "tool/notify_text.h"

#include <array>
#include <string_view>
#include <utility>

namespace gm::tool {

std::string announcement_line(const Announcement& a) {
  std::string line = a.date + " " + a.time + "  " + a.number + "  " + a.text;
  if (a.late) line += "  late";
  return line;
}

std::vector<std::string> exec_arguments(const std::vector<std::string>& exec, const Announcement& a) {
  const std::array<std::pair<std::string_view, const std::string*>, 4> values = {
      {{"{date}", &a.date}, {"{time}", &a.time}, {"{number}", &a.number}, {"{text}", &a.text}}};
  std::vector<std::string> out;
  if (exec.empty()) return out;
  out.push_back(exec[0]);
  bool any = false;
  for (std::size_t i = 1; i < exec.size(); ++i) {
    const std::string& arg = exec[i];
    std::string replaced;
    // One pass from left to right: a value put in is never read again, so
    // a memlet's text that holds "{date}" stays as it is.
    for (std::size_t at = 0; at < arg.size();) {
      bool hit = false;
      for (const auto& [name, value] : values) {
        if (std::string_view(arg).substr(at, name.size()) == name) {
          replaced += *value;
          at += name.size();
          hit = any = true;
          break;
        }
      }
      if (!hit) replaced += arg[at++];
    }
    out.push_back(std::move(replaced));
  }
  if (!any)
    for (const auto& [name, value] : values) out.push_back(*value);
  return out;
}

}  // namespace gm::tool
