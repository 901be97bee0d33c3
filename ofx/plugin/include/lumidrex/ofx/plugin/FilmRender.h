#pragma once
// The film pipeline of one frame, as the processor runs it: a new pipeline for the frame's
// State (processor::Film), from the source texture into the destination texture, on the
// processor's queue.

#include <memory>

#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/state/State.h"

namespace lumidrex::ofx {

// Failures leave as the GPU library raises them (texture::memory_exception, runtime errors).
void render_film(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                 const std::shared_ptr<TextureHolder>& destination);

}  // namespace lumidrex::ofx
