/*
 * Holds the timing and three curves that share a 0 to 100 input but differ in output span.
 */
#pragma once
// Per-frame variation of exposure, contrast and colour.

#include <cstdint>

#include "lumidrex/state/TimeCurve.h"

namespace lumidrex::states {

struct FilmBreath {
  bool include = false;
  bool enabled = false;
  std::int32_t period = 3;
  std::int32_t length = 24;
  // 10 remaps to 0.02 here, 0.4 for contrast and 0.5 for color.
  TimeCurve exposure{{10.f, 0.f, 100.f, 0.f, 0.2f}};
  TimeCurve contrast{{10.f, 0.f, 100.f, 0.f, 4.f}};
  TimeCurve color{{10.f, 0.f, 100.f, 0.f, 5.f}};
  RangeValue impact{100.f, 0.f, 100.f, 0.f, 1.f};
};

}  // namespace lumidrex::states
