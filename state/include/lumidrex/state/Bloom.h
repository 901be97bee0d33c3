/*
 * Holds the bloom settings as defaults; each RangeValue pairs a slider range with the output range
 * that remap_parameter maps it onto.
 */
#pragma once
// Bloom.

#include "lumidrex/state/MaskView.h"
#include "lumidrex/state/RangeValue.h"

namespace lumidrex::states {

struct Bloom {
  struct EdgesMask {
    float edge_radius = 5.f;
    float edge_width = 4.f;
    float edge_strength = 2.f;
    RangeValue details_radius{50.f, 0.f, 100.f, 0.f, 1.f};
  };
  struct Thresholds {
    // inverse_half_parameter turns the defaults into (1 - 80 / 100) x 0.5 + 0.5 = 0.6; it divides
    // by max - min, so the two must differ.
    float upper_value = 80.f;
    float min = 0.f;
    float max = 100.f;
  };
  struct InverseMask {
    float edge_radius = 32.f;
  };
  struct Settings {
    Thresholds thresholds;
    // 70 remaps to 0.7, giving a diffusion spread of 8.4 and a blur radius of 25.2.
    RangeValue diffusion_amount{70.f, 0.f, 100.f, 0.f, 1.f};
    RangeValue brightness_amplify{50.f, 0.f, 100.f, 0.f, 1.1f};
    InverseMask inverse_mask;
  };

  bool include = true;
  bool enabled = false;
  float basic_size = 1080.f;
  MaskView mask_view;
  RangeValue lights_mask_level{100.f, 0.f, 100.f, 0.f, 1.f};
  EdgesMask edges_mask;
  Settings bloom;
  RangeValue falloff{30.f, 0.f, 100.f, 0.f, 1.f};
  RangeValue saturation{100.f, 0.f, 100.f, 0.f, 1.f};
  RangeValue impact{60.f, 0.f, 100.f, 0.f, 1.f};
};

}  // namespace lumidrex::states
