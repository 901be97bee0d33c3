#pragma once
// Split toning of shadows, midtones and highlights.

#include "lumidrex/state/RangeValue.h"

namespace lumidrex::states {

struct SplitToning {
  bool enabled = false;
  RangeValue shadows{0.f, -100.f, 100.f, -0.8f, 0.8f};
  RangeValue midtones{0.f, -100.f, 100.f, -0.65f, 0.65f};
  RangeValue highlights{0.f, -100.f, 100.f, -0.8f, 0.8f};
};

}  // namespace lumidrex::states
