/*
 * Keeps the screen owners as a stack linked through previous_, with its top in the shared
 * ScreenState: construction pushes, destruction pops.
 */
#include "ui/screen_owner.h"

#include <cassert>
#include <utility>

namespace gm {

// The state to restore is saved in the initializer list, before the body overwrites it.
ScreenOwner::ScreenOwner(ScreenState& s, char screen, std::function<void()> repaint)
    : s_(s),
      screen_(screen),
      repaint_(std::move(repaint)),
      previous_screen_(s.current_screen),
      previous_(s.screen_owner) {
  s_.current_screen = screen_;
  s_.screen_owner = this;
}

ScreenOwner::~ScreenOwner() {
  assert(s_.screen_owner == this);  // owners end in the order opposite to their start
  s_.screen_owner = previous_;
  s_.current_screen = previous_screen_;
}

void repaint_current_screen(ScreenState& s) {
  for (const ScreenOwner* owner = s.screen_owner; owner != nullptr; owner = owner->previous_) {
    if (owner->screen_ == s.current_screen) {
      owner->repaint_();
      return;
    }
  }
}

}  // namespace gm
