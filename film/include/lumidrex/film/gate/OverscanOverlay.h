#pragma once
// Lays an overlay image, centred, over a source frame; where the overlay is shorter than the
// frame it tiles vertically, reading the source one overlay height further in.

#include <memory>
#include <string>

#include "lumidrex/core/Vector.h"
#include "lumidrex/gpu/Kernel.h"

namespace lumidrex {

// kernel_lumidrex_overscan_overlay: 0 source, 1 destination, 2 overlay, 3 opacity, 4 and 5
// the flips (uint 0 or 1), 6 offset (float2, the overlay's top-left corner in destination
// pixels). Source and destination may be the same texture.
class OverscanOverlayKernel : public Kernel {
 public:
  struct Options {
    float opacity = 1.0f;  // 1 shows the overlay fully
    bool is_h_flipped = false;
    bool is_v_flipped = false;
  };

  OverscanOverlayKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                        const std::shared_ptr<TextureHolder>& destination,
                        const std::shared_ptr<TextureHolder>& overlay, const Options& options,
                        bool wait_until_completed, const std::string& library_path = {});
  ~OverscanOverlayKernel() override;

  void set_overlay(const std::shared_ptr<TextureHolder>& overlay) { overlay_ = overlay; }
  // Centres the overlay on the destination (when both exist) and binds arguments 2 to 6.
  void setup(CommandEncoder& encoder) override;

  const math::float2& get_offset() const { return offset_; }

 private:
  std::shared_ptr<TextureHolder> overlay_;
  Options options_;
  math::float2 offset_{0.0f, 0.0f};
};

}  // namespace lumidrex
