/*
 * Declares the listing request's entry point and the painter of its form.
 */
#pragma once
#include "listing/listing_state.h"

namespace gm {

void list_things_to_do(ListingRun s);
void paint_listing_request(ListingRun s);

}  // namespace gm
