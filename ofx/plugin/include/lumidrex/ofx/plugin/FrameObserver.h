#pragma once
// A look at the State of every frame as the processor hands it to the film pipeline, for test
// builds of the plug-in. The shipped build installs no observer.

#include <functional>

#include "lumidrex/ofx/support/ImageEffect.h"
#include "lumidrex/state/State.h"

namespace lumidrex::ofx {

using FrameObserver = std::function<void(OFX::ImageEffect& effect, const State& state)>;

// Only before the factory exists (a test build's getPluginIDs).
void set_frame_observer(FrameObserver observer);
// Calls the observer, when there is one.
void observe_frame(OFX::ImageEffect& effect, const State& state);

}  // namespace lumidrex::ofx
