/*
 * Holds the compression settings; white_point is a Cut, so unlike the others it has no output
 * range.
 */
#pragma once
// Film compression tool.

#include "lumidrex/state/RangeValue.h"

namespace lumidrex::states {

struct FilmCompression {
  bool include = true;
  bool enabled = false;
  RangeValue impact{60.f, 0.f, 100.f, 0.f, 1.f};
  Cut white_point{100.f, 50.f, 120.f};
  // 30 remaps to 0.27.
  RangeValue range{30.f, 0.f, 100.f, 0.f, 0.9f};
  RangeValue color_density{50.f, 0.f, 100.f, 0.f, 1.f};
};

}  // namespace lumidrex::states
