/*
 * Keeps one process-wide callback that observe_frame calls with an effect and its State;
 * installing another replaces it, and without one nothing happens.
 */
#include "lumidrex/ofx/plugin/FrameObserver.h"

#include <utility>

namespace lumidrex::ofx {
namespace {

FrameObserver& observer() {
  static FrameObserver installed;
  return installed;
}

}  // namespace

void set_frame_observer(FrameObserver observer_function) { observer() = std::move(observer_function); }

void observe_frame(OFX::ImageEffect& effect, const State& state) {
  if (const auto& installed = observer()) installed(effect, state);
}

}  // namespace lumidrex::ofx
