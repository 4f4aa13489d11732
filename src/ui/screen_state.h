#pragma once
// The part of the run the screen toolkit works on: the console, clock and
// printer, and the conventions every screen shares. It holds no file and no
// screen of the floors above: whoever puts a screen up says how to paint it
// again (ui/screen_owner.h).
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/printer.h"
#include "records/field.h"

namespace gm {

class ScreenOwner;

struct ScreenState {
  ScreenState(Console& console_, Clock& clock_, Printer& printer_)
      : console(console_), clock(clock_), printer(printer_) {}
  // Owners of screens point back at it (ui/screen_owner.h), so it is never
  // copied.
  ScreenState(const ScreenState&) = delete;
  ScreenState& operator=(const ScreenState&) = delete;

  // The world outside.
  Console& console;
  Clock& clock;
  Printer& printer;

  // Screen conventions.
  Field<52> message_text;
  Field<1> reply_char;
  // The screen in use: '1' main, '2' listing request, '3' purge request.
  char current_screen = '1';
  // The innermost of the routines that own a screen now; through it, the
  // others. Set only by ScreenOwner.
  const ScreenOwner* screen_owner = nullptr;
};

}  // namespace gm
