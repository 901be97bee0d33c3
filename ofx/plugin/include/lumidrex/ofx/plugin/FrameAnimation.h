#pragma once
// The per-frame animation of an instance's render copy (film breath, gate weave, film damage).
//
// Seam: until the film pipeline's StateAnimator is part of the build, animate leaves the State
// as it is. The instance owns one object and calls animate once per render, under its lock.

#include "lumidrex/state/State.h"

namespace lumidrex::ofx {

class FrameAnimation {
 public:
  void animate(State& render_state);
};

}  // namespace lumidrex::ofx
