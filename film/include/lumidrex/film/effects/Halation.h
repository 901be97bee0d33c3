#pragma once
// Halation: the red-dominant glow around bright highlights, a wide halo in red and a narrower
// one in green; blue is not spread. The analysis and blur passes run on a copy of the frame
// scaled to halation_options.basic_size rows; the last pass lays the glow over the full frame.

#include "lumidrex/core/Vector.h"
#include "lumidrex/film/effects/LightEffectKernel.h"

namespace lumidrex {

// Blur radii in working pixels, from the remapped settings with k = working height /
// basic_size: red = local_diffusion (1 + smoothness / 3) k + 0.7734 global_diffusion,
// green = red x hue. A radius that is not a finite positive number is 0.
math::float2 halation_radii(const states::Halation& halation, float working_height);

// kernel_halation_layer over the passes below; reads halation_options. Binds the visible-frame
// mask of its OverscanMask mix-in (set_overscan_mask), which multiplies only the glow.
class HalationKernel : public LightEffectKernel {
 public:
  HalationKernel(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                 const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                 const std::string& library_path = {});
  ~HalationKernel() override;

  // 2 resampled, 3 halation, 4 halation mask, 5 mask_mode, 6 impact, 7 threshold, 8 low,
  // 9 high, 10 scattering, 11 scattering_amp, 12 defringe, 13 power, 14 overscan mask.
  void setup(CommandEncoder& encoder) override;

 private:
  void process_folded(const std::shared_ptr<TextureHolder>& source,
                      const std::shared_ptr<TextureHolder>& destination) override;
  // The stage passes, at the working size, with pool textures that go back at the end:
  // bilinear resample, erosion and smoothing blend, the mask (kernel_halation_mask) dilated and
  // blurred, the contrast image (kernel_halation_contrast) blurred twice, erosion and blend with
  // the source; then the layer from the source into the destination. Without a source the
  // resample throws "get_encoder_size must be defined for kernel: kernel_bilinear". The stage
  // observer sees "resampled", "eroded", "smoothed", "mask", "dilated", "mask_blurred",
  // "contrast", "contrast_blurred", "halation" and "layer_base" (what the layer reads as
  // resampled), in that order.
  void process_stages() override;
  void release_work_textures() override;
  const std::shared_ptr<TextureHolder>& white_mask();

  // The sub-functions are made per frame: a launch's encoder keeps its output until the
  // function's next launch, and the work textures must go back to the pool after each frame.
  std::shared_ptr<TextureHolder> white_;  // the smoothing blends' 1x1 mask (opacity alone); white_mask()
  // Work textures of the running process(); empty between frames.
  std::shared_ptr<TextureHolder> resampled_, halation_, halation_mask_;
  std::shared_ptr<TextureHolder> layer_base_;  // resampled_, or the source itself when that is equal
};

}  // namespace lumidrex
