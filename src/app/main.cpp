// The program's entry: its arguments, the checks that it runs on a terminal
// big enough for its screens, then the real terminal, clock, printer and
// file system, and the guard that gives the terminal back however the run
// ends.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "keyed_file/file_layer.h"
#include "platform/file_printer.h"
#include "platform/system_clock.h"
#include "platform/terminal_guard.h"
#include "platform/terminal_size.h"
#include "platform/tty_console.h"
#include "app/command_line.h"
#include "app/run_state.h"
#include "app/start_up.h"
#include "ui/terminal.h"

namespace {

void say(std::FILE* to, std::string_view text) { std::fwrite(text.data(), 1, text.size(), to); }

// One line on standard error, for a run that cannot start or went wrong.
void complain(const std::string& what) { say(stderr, "gomemlet: " + what + "\n"); }

// Why the program cannot run on this terminal; empty when it can.
std::string terminal_refusal() {
  if (isatty(STDIN_FILENO) != 1) return "standard input is not a terminal";
  if (isatty(STDOUT_FILENO) != 1) return "standard output is not a terminal";
  const gm::TerminalSize size = gm::query_terminal_size(STDOUT_FILENO);
  if (!gm::screens_fit(size)) {
    return "the terminal is " + std::to_string(size.columns) + " x " + std::to_string(size.rows) +
           " (columns x rows); the screens need at least " + std::to_string(gm::screen_size.columns) +
           " x " + std::to_string(gm::screen_size.rows);
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  switch (gm::read_command_line(argc, argv)) {
    case gm::CommandLine::help: say(stdout, gm::usage_text()); return 0;
    case gm::CommandLine::version: say(stdout, gm::version_text()); return 0;
    case gm::CommandLine::misuse: say(stderr, gm::usage_text()); return 2;
    case gm::CommandLine::run: break;
  }
  if (const std::string refusal = terminal_refusal(); !refusal.empty()) {
    complain(refusal);
    return 1;
  }
  // A write past the file-size limit must fail with EFBIG (reported as a
  // full disk) rather than kill the program with the record half-stored.
  ::signal(SIGXFSZ, SIG_IGN);
  gm::TerminalGuard guard(STDIN_FILENO, STDOUT_FILENO);
  gm::TtyConsole console(STDIN_FILENO, STDOUT_FILENO, &guard);
  gm::SystemClock clock;
  gm::FilePrinter printer;
  gm::PosixFileLayer files;
  int code = 0;
  std::string refusal_reason;
  {
    gm::RunState state(console, clock, printer, files);
    try {
      code = gm::run_program(state);
    } catch (const gm::InputEnded&) {
      // The terminal went away; run_program normally handles this itself.
      code = 0;
    }
    refusal_reason = state.refusal_reason;
  }
  console.flush();
  guard.restore();
  if (!refusal_reason.empty()) complain(refusal_reason);
  return code;
}
