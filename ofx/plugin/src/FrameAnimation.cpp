/*
 * Owns a StateAnimator on the heap and forwards each animate call to it, which works on the
 * caller's State in place.
 */
#include "lumidrex/ofx/plugin/FrameAnimation.h"

#include "lumidrex/film/animation/StateAnimator.h"

namespace lumidrex::ofx {

FrameAnimation::FrameAnimation() : animator_(std::make_unique<StateAnimator>()) {}
FrameAnimation::~FrameAnimation() = default;

void FrameAnimation::animate(State& render_state) { animator_->animate(render_state); }

}  // namespace lumidrex::ofx
