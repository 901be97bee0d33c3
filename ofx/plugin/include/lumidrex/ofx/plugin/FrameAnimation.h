#pragma once
// The per-frame animation of an instance's render copy (film breath, gate weave, film damage).
// The instance owns one object and calls animate once per render, under its lock.

#include <memory>

#include "lumidrex/state/State.h"

namespace lumidrex {
class StateAnimator;
}

namespace lumidrex::ofx {

// The instance's StateAnimator: each call moves its curves one frame.
class FrameAnimation {
 public:
  FrameAnimation();
  ~FrameAnimation();
  void animate(State& render_state);

 private:
  std::unique_ptr<StateAnimator> animator_;
};

}  // namespace lumidrex::ofx
