/*
 * Holds an off-by-default switch and two zero-centred settings, -100..100, whose output range is
 * -0.8..0.8.
 */
#pragma once
// White balance compensation.

#include "lumidrex/state/RangeValue.h"

namespace lumidrex::states {

struct WhiteBalance {
  bool enabled = false;
  RangeValue temperature{0.f, -100.f, 100.f, -0.8f, 0.8f};
  RangeValue tint{0.f, -100.f, 100.f, -0.8f, 0.8f};
};

}  // namespace lumidrex::states
