// Placeholders until the real routines land.
#include "purge/purge.h"
namespace gm {
void purge_memlets(RunState&) {}
void paint_purge_screen(RunState&) {}
}  // namespace gm
