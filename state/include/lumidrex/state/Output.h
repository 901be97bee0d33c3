#pragma once
// Output stage: total impact of the look and the analysis overlays.

#include "lumidrex/state/ClippingColors.h"
#include "lumidrex/state/FalseColors.h"
#include "lumidrex/state/RangeValue.h"

namespace lumidrex::states {

struct Output {
  bool include = true;
  bool space_active = true;  // apply the output colour-space transform
  FalseColors false_colors;
  ClippingColors clipping_colors;
  RangeValue opacity{100.f, 0.f, 100.f, 0.f, 1.f};  // total impact of the look
};

}  // namespace lumidrex::states
