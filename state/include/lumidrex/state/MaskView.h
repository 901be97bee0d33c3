#pragma once
// Mask preview switch shared by the light-spreading tools.

namespace lumidrex::states {

struct MaskView {
  bool mode = false;  // show the mask instead of the image
  float level = 1.f;
};

}  // namespace lumidrex::states
