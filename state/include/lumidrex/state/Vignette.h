#pragma once
// Vignette.

#include <utility>

#include "lumidrex/core/Vector.h"
#include "lumidrex/state/MaskView.h"
#include "lumidrex/state/RangeValue.h"

namespace lumidrex::states {

struct Vignette {
  struct Position {
    math::float2 coord{0.f, 0.f};  // x, y in -1..1 around the frame centre
    bool in_progress = false;      // the on-screen handle is being dragged
  };

  bool include = true;
  bool enabled = false;
  MaskView mask_view;
  // Size first, feather second.
  std::pair<RangeValue, RangeValue> gradient{RangeValue{50.f, 0.f, 100.f, 0.f, 1.f},
                                             RangeValue{100.f, 0.f, 100.f, 0.f, 1.f}};
  RangeValue exposure{-0.25f, -2.f, 2.f, 0.f, 1.f};
  Position position;
  RangeValue ratio{0.f, -100.f, 100.f, 0.f, 1.f};  // aspect ratio
  RangeValue opacity{100.f, 0.f, 100.f, 0.f, 1.f};
};

}  // namespace lumidrex::states
