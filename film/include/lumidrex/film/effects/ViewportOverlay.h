#pragma once
// Places a picture into a frame at a pixel offset, over opaque black; the rest of the frame
// becomes opaque red. The source is bound but never read.

#include <memory>
#include <string>

#include "lumidrex/core/Vector.h"
#include "lumidrex/gpu/Kernel.h"

namespace lumidrex {

// kernel_lumidrex_viewport_overlay: 0 source, 1 destination, 2 overlay, 3 offset (float2, the
// overlay's top-left corner in destination pixels, truncated toward zero). The overlay is read
// bilinearly at the texel corners c / size, so each pixel is the mean of a texel with its left,
// upper and upper-left neighbours.
class ViewportOverlayKernel : public Kernel {
 public:
  ViewportOverlayKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                        const std::shared_ptr<TextureHolder>& destination,
                        const std::shared_ptr<TextureHolder>& overlay, const math::float2& offset,
                        bool wait_until_completed, const std::string& library_path = {});
  ~ViewportOverlayKernel() override;

  void setup(CommandEncoder& encoder) override;

 private:
  std::shared_ptr<TextureHolder> overlay_;
  math::float2 offset_;
};

}  // namespace lumidrex
