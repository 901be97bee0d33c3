#include "lumidrex/ofx/plugin/FrameAnimation.h"

namespace lumidrex::ofx {

// Identity for now: this becomes a processor::StateAnimator member and its animate(render_state).
void FrameAnimation::animate(State&) {}

}  // namespace lumidrex::ofx
