#pragma once
// Blur tool record; carried by the state, never written.

#include "lumidrex/state/RangeValue.h"

namespace lumidrex::states {

struct Blur {
  bool include = false;
  bool enabled = false;
  bool legacy = false;
  bool gang = true;  // the three radii move together
  RangeValue r_radius{4.f, 0.f, 120.f, 0.f, 1.f};
  RangeValue g_radius{4.f, 0.f, 120.f, 0.f, 1.f};
  RangeValue b_radius{4.f, 0.f, 120.f, 0.f, 1.f};
};

}  // namespace lumidrex::states
