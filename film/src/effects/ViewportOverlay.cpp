/*
 * Draws an overlay texture at a given offset over the source and writes the result to the
 * destination, with both extra inputs taken at construction and bound in setup.
 */
#include "lumidrex/film/effects/ViewportOverlay.h"

namespace lumidrex {

ViewportOverlayKernel::ViewportOverlayKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                                             const std::shared_ptr<TextureHolder>& destination,
                                             const std::shared_ptr<TextureHolder>& overlay,
                                             const math::float2& offset, bool wait_until_completed,
                                             const std::string& library_path)
    : Kernel(command_queue, "kernel_lumidrex_viewport_overlay", source, destination, wait_until_completed,
             library_path),
      overlay_(overlay),
      offset_(offset) {
  set_writes_every_texel(true);
}

ViewportOverlayKernel::~ViewportOverlayKernel() = default;

void ViewportOverlayKernel::setup(CommandEncoder& encoder) {
  encoder.set(overlay_, 2);
  // The overscan code passes destination pixels: a frame 1000 wide with a window starting at 0.25
  // gives 250.
  encoder.set(offset_, 3);
}

}  // namespace lumidrex
