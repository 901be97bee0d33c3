#pragma once
// Amplitude of one random time curve.

#include "lumidrex/state/RangeValue.h"

namespace lumidrex::states {

struct TimeCurve {
  RangeValue impact;
};

}  // namespace lumidrex::states
