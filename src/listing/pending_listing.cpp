// Placeholders until the real routines land.
#include "listing/list_things_to_do.h"
namespace gm {
void list_things_to_do(RunState&) {}
void paint_listing_request(RunState&) {}
}  // namespace gm
