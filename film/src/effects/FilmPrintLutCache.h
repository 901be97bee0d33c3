#pragma once
// The process-wide cache behind FilmPrintKernel (its statistics and controls are public in
// lumidrex/film/effects/FilmPrint.h).

#include <memory>
#include <string>

#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/state/State.h"

namespace lumidrex::impl {

// The print LUT of the State's print settings on the queue: the cached one, or one rendered
// now by the queue's renderer. Rendering throws the GPU library's errors; nothing is cached then.
std::shared_ptr<TextureHolder> print_lut(const void* command_queue, const std::string& library_path, const State& state,
                                         bool wait_until_completed);

}  // namespace lumidrex::impl
