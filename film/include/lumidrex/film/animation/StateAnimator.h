#pragma once
// Per-frame movement of the look: film breath, gate weave and the jitter of film damage.

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "lumidrex/film/animation/RandomTimeCurve.h"
#include "lumidrex/state/State.h"

namespace lumidrex {

// Owned by one plug-in instance. Each animate() is one rendered frame: every curve that the
// settings use moves one step, whatever the frame's time, and the animated fields of the
// render copy are written. Curves are made at the first frame that needs them and kept, so
// the motion runs on from frame to frame.
class StateAnimator {
 public:
  StateAnimator();
  ~StateAnimator();
  StateAnimator(const StateAnimator&) = delete;
  StateAnimator& operator=(const StateAnimator&) = delete;

  // Writes print exposure, tonal contrast and colour head (film breath), gate weave offsets,
  // angle and zoom, and each damage type's amount factor into state.
  void animate(State& state);

 private:
  // 0 exposure, 1 tonal contrast, 2..4 yellow, magenta, cyan; 5, 6 gate offsets x, y; 7 angle.
  std::array<std::unique_ptr<RandomTimeCurve>, 8> curves_;
  // One per damage type of the first frame; the types beyond share them in turn.
  std::vector<std::unique_ptr<RandomTimeCurve>> damage_curves_;
  const State default_state_;
  std::mutex mutex_;
};

}  // namespace lumidrex
