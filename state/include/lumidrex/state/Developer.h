/*
 * Holds the developer's ranged settings; at the defaults the signed ones remap to 0 and
 * color_contrast to 1.
 */
#pragma once
// Film developer preparation.

#include "lumidrex/state/RangeValue.h"

namespace lumidrex::states {

struct Developer {
  bool include = true;
  bool enabled = false;
  RangeValue contrast{0.f, -100.f, 100.f, -1.f, 1.f};
  RangeValue midtone_point{0.f, -50.f, 50.f, -0.5f, 0.5f};
  RangeValue color_contrast{100.f, 0.f, 100.f, 0.f, 1.f};
  RangeValue color_boost{0.f, -100.f, 100.f, -1.f, 1.f};
};

}  // namespace lumidrex::states
