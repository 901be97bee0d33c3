#pragma once
// Clipping indication overlay.

namespace lumidrex::states {

struct ClippingColors {
  bool include = true;
  bool enabled = false;
  // Handed together to the clipping indication; never written.
  float low_limit = 5.f / 255.f;
  float high_limit = 250.f / 255.f;
};

}  // namespace lumidrex::states
