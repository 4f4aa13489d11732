// gomemlet-tool notify: the command line, the file it watches, and the
// system's watch, signals and runner around the loop.
#include <ostream>

#include "tool/notify_loop.h"
#include "tool/remembered_file.h"
#include "tool/tool_commands.h"

namespace gm::tool {

int run_notify_command(FileLayer& files, WatchClock& clock, std::span<const std::string> args, std::ostream& out,
                       std::ostream& err) {
  const std::optional<NotifyOptions> options = parse_notify_options(args);
  if (!options) return -1;
  std::string path = options->file;
  if (path.empty() && !remembered_file_path(files, path, err)) return 2;
  std::string why;
  const std::unique_ptr<NameWatch> watch = watch_name(path, why);
  if (!watch) {
    err << "gomemlet-tool: " << path << ": its directory cannot be watched: " << why << "\n";
    return 2;
  }
  const std::unique_ptr<NotifySignals> signals = system_signals();
  const std::unique_ptr<ProgramRunner> runner = system_runner();
  NotifyWorld world{files, clock, *watch, *signals, *runner};
  return run_notify(world, *options, path, out, err);
}

}  // namespace gm::tool
