/*
 * Holds the halation settings, mostly 0 to 100 sliders whose differing output ranges give the same
 * position different strengths.
 */
#pragma once
// Halation.

#include "lumidrex/state/MaskView.h"
#include "lumidrex/state/RangeValue.h"

namespace lumidrex::states {

struct Halation {
  struct Exposure {
    RangeValue threshold{80.f, 0.f, 100.f, 0.f, 1.f};
    RangeValue low{0.f, 0.f, 100.f, 0.f, 0.95f};
    // Output starts at 0.05, so 80 remaps to 0.05 + 0.8 x 0.95 = 0.81.
    RangeValue high{80.f, 0.f, 100.f, 0.05f, 1.f};
  };

  bool include = true;
  bool enabled = false;
  float basic_size = 1080.f;  // reference size in pixels
  MaskView mask_view;
  Exposure exposure;
  RangeValue local_diffusion{15.f, 0.f, 100.f, 0.f, 16.f};
  RangeValue hue{50.f, 0.f, 100.f, 0.f, 1.f};
  // 40 remaps to -0.5 + 0.4 x 2.5 = 0.5; below 20 the output is negative.
  RangeValue power{40.f, 0.f, 100.f, -0.5f, 2.f};
  RangeValue smoothness{0.f, 0.f, 100.f, 0.f, 1.f};
  RangeValue blue_compensation{0.f, 0.f, 100.f, 0.f, 1.f};
  RangeValue global_diffusion{15.f, 0.f, 100.f, 0.f, 1.5f};
  RangeValue opacity{80.f, 0.f, 100.f, 0.f, 1.f};
};

}  // namespace lumidrex::states
