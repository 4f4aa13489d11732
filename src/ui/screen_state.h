#pragma once
// The part of the run the screen toolkit works on: the world outside and the
// conventions every screen shares.
#include <functional>

#include "keyed_file/file_layer.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/printer.h"
#include "records/field.h"

namespace gm {

struct ScreenState {
  ScreenState(Console& console_, Clock& clock_, Printer& printer_, FileLayer& files_)
      : console(console_), clock(clock_), printer(printer_), files(files_) {}
  // The painters below capture the whole run, so it is never copied.
  ScreenState(const ScreenState&) = delete;
  ScreenState& operator=(const ScreenState&) = delete;

  // The world outside.
  Console& console;
  Clock& clock;
  Printer& printer;
  FileLayer& files;

  // Screen conventions.
  Field<52> message_text;
  Field<1> reply_char;
  char current_screen = '1';

  // The screens themselves belong to the floors above. The application hands
  // in how to paint them, so that help and the actions can give a screen
  // back without knowing it.
  std::function<void()> paint_main;       // the main screen, as paint_main_screen
  std::function<void()> repaint_current;  // the screen named by current_screen
};

// The main screen, to which the actions return: painted by the application.
inline void paint_main_screen(ScreenState& s) { s.paint_main(); }

}  // namespace gm
