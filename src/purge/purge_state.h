#pragma once
#include "records/field.h"

namespace gm {

struct PurgeState {
  Field<6> purge_date;
  Field<6> purge_bound;
};

}  // namespace gm
