#pragma once
// notify's watch: reads the memlet file without a lock, announces what
// falls due, sleeps in the clock's wait until the next due moment, a change
// of the file, a change of the clock or a signal.
#include <iosfwd>
#include <string>

#include "keyed_file/file_layer.h"
#include "platform/clock.h"
#include "tool/notify_options.h"
#include "tool/notify_world.h"

namespace gm::tool {

struct NotifyWorld {
  FileLayer& files;
  WatchClock& clock;
  NameWatch& watch;  // on `path`
  NotifySignals& signals;
  ProgramRunner& runner;
};

// Runs until a stop signal (0). 2 when the file cannot be read at the
// start and --wait-for-file was not given.
int run_notify(NotifyWorld& world, const NotifyOptions& options, const std::string& path, std::ostream& out,
               std::ostream& err);

}  // namespace gm::tool
