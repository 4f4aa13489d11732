#pragma once
#include "screens/field.h"

namespace gm {

// What the day listing keeps from one request to the next.
struct ListingState {
  char output_choice = 'S';
  Field<6> start_date;
  Field<6> end_date;
};

}  // namespace gm
