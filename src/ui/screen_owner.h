#pragma once
// Whoever puts a screen up says how to paint it again, for as long as that
// screen is up: help gives back the screen named by current_screen through
// its owner, and knows no screen itself.
#include <functional>

#include "ui/screen_state.h"

namespace gm {

class ScreenOwner {
 public:
  // Makes `screen` ('1', '2' or '3') the current one, painted again by
  // `repaint`. When the owner ends, the current screen and the owners
  // before it are as they were.
  ScreenOwner(ScreenState& s, char screen, std::function<void()> repaint);
  ~ScreenOwner();
  ScreenOwner(const ScreenOwner&) = delete;
  ScreenOwner& operator=(const ScreenOwner&) = delete;

 private:
  friend void repaint_current_screen(ScreenState& s);

  ScreenState& s_;
  char screen_;
  std::function<void()> repaint_;
  char previous_screen_;
  const ScreenOwner* previous_;
};

// Paints again the screen named by current_screen, through the innermost
// owner of that screen (a routine may paint another screen before its own
// owner ends, as the listing paints the main screen); nothing when no owner
// of it is up.
void repaint_current_screen(ScreenState& s);

}  // namespace gm
