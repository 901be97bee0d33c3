#pragma once
// Input side of the look: source colour space, camera, white balance, defringe and developer.

#include "lumidrex/core/StreamColorSpace.h"
#include "lumidrex/state/CAReduction.h"
#include "lumidrex/state/Camera.h"
#include "lumidrex/state/Developer.h"
#include "lumidrex/state/WhiteBalance.h"

namespace lumidrex::states {

struct Input {
  bool include = true;
  bool enabled = false;
  bool precision_half = true;  // half-float textures instead of full float
  bool space_active = true;
  StreamColorSpace space;
  StreamColorSpace default_space;  // the input list's default; never written
  Camera camera;
  WhiteBalance wb;
  CAReduction ca_reduction;
  Developer developer;
};

}  // namespace lumidrex::states
