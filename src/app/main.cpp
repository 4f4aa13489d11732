// The program's entry: the real terminal, clock, printer and file system,
// and the guard that gives the terminal its settings back however the run
// ends.
#include <signal.h>
#include <unistd.h>

#include "keyed_file/file_layer.h"
#include "platform/file_printer.h"
#include "platform/system_clock.h"
#include "platform/terminal_guard.h"
#include "platform/tty_console.h"
#include "app/run_state.h"
#include "app/start_up.h"
#include "ui/terminal.h"

int main() {
  // A write past the file-size limit must fail with EFBIG (reported as a
  // full disk) rather than kill the program with the record half-stored.
  ::signal(SIGXFSZ, SIG_IGN);
  gm::TerminalGuard guard(STDIN_FILENO);
  gm::TtyConsole console(STDIN_FILENO, STDOUT_FILENO, &guard);
  gm::SystemClock clock;
  gm::FilePrinter printer;
  gm::PosixFileLayer files;
  int code = 0;
  {
    gm::RunState state(console, clock, printer, files);
    try {
      code = gm::run_program(state);
    } catch (const gm::InputEnded&) {
      // The terminal went away; run_program normally handles this itself.
      code = 0;
    }
  }
  console.flush();
  guard.restore();
  return code;
}
