#pragma once
#include "screens/field.h"

namespace gm {

struct PurgeState {
  Field<6> purge_date;
  Field<6> purge_bound;
};

}  // namespace gm
