#pragma once
// Chromatic-aberration reduction ("Defringe").

#include "lumidrex/state/RangeValue.h"

namespace lumidrex::states {

struct CAReduction {
  bool include = true;
  bool enabled = false;
  float basic_size = 720.f;  // reference size in pixels
  RangeValue amount{50.f, 0.f, 100.f, 0.f, 1.f};
  RangeValue details{50.f, 0.f, 100.f, 0.f, 6.f};
};

}  // namespace lumidrex::states
