/*
 * Builds the run's state on its bases; both painter callbacks capture this, so in a copied object
 * they would still paint the original.
 */
#include "app/run_state.h"

#include "app/main_screen.h"

namespace gm {

RunState::RunState(Console& console_, Clock& clock_, Printer& printer_, FileLayer& files_)
    : MemletRun(console_, clock_, printer_, files_),
      ListingRun(console_, clock_, printer_, files_),
      PurgeRun(console_, clock_, printer_, files_) {
  paint_main = [this] { draw_main_screen(*this); };
  repaint_current = [this] { repaint_current_screen(*this); };
}

}  // namespace gm
