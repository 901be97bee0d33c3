#pragma once
// A picture laid over the frame: scaled uniformly to fit the destination, centred, and
// composited over the source by its alpha.

#include <cstdint>
#include <memory>
#include <string>

#include "lumidrex/core/Vector.h"
#include "lumidrex/gpu/Kernel.h"

namespace lumidrex {

// kernel_overlay_image. The launch clamps the whole frame to [0, 1] with alpha 1 (at opacity 1).
class OverlayKernel : public Kernel {
 public:
  struct Options {
    float opacity = 1.0f;       // weight of the overlaid result against the frame
    bool is_h_flipped = false;  // mirror the overlay left to right
    bool is_v_flipped = false;  // mirror the overlay top to bottom
  };

  // resample_mode: the ResampleKernel mode of the fit (1 bicubic).
  OverlayKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                const std::shared_ptr<TextureHolder>& destination, const std::shared_ptr<TextureHolder>& overlay,
                const Options& options, int resample_mode, bool wait_until_completed,
                const std::string& library_path = {});
  ~OverlayKernel() override;

  // Replaces the overlay image (may be empty) and fits it. Overlay textures are taken as
  // unchanging: setting the texture already set keeps its fit.
  void set_overlay(const std::shared_ptr<TextureHolder>& overlay);
  // Kernel::set_destination, then update_overlay.
  void set_destination(const std::shared_ptr<TextureHolder>& destination) override;
  // Fits the overlay image to the destination: scaled by min(dw / ow, dh / oh), sizes floored,
  // centred along the axis it does not fill. Nothing without a destination or an overlay, or
  // when the fit of this overlay to a destination of this size is already made.
  void update_overlay();

  using Kernel::process;
  // Without a fitted overlay the launch copies the source into the destination (nothing when
  // they are one texture).
  void process() override;
  // 2 fitted overlay, 3 opacity, 4 h flip, 5 v flip, 6 offset; nothing without a fitted overlay.
  void setup(CommandEncoder& encoder) override;

  const Options& get_overlay_options() const { return options_; }
  int get_resample_mode() const { return resample_mode_; }
  const std::shared_ptr<TextureHolder>& get_overlay() const { return overlay_; }
  // Empty until fitted.
  const std::shared_ptr<TextureHolder>& get_fitted_overlay() const { return fitted_; }
  // Position of the fitted overlay's top-left pixel in the destination (truncated on the device).
  const math::float2& get_offset() const { return offset_; }

 private:
  std::shared_ptr<TextureHolder> overlay_;
  std::shared_ptr<TextureHolder> fitted_;
  int resample_mode_;
  Options options_;
  math::float2 offset_{0.0f, 0.0f};
  // The destination size the fitted overlay was made for.
  std::uint64_t fitted_width_for_ = 0, fitted_height_for_ = 0;
};

}  // namespace lumidrex
