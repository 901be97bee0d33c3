#pragma once
// Vignette: exposure change in stops towards the frame's edges, along a circular or
// elliptical falloff around a chosen centre.

#include "lumidrex/film/FilmKernel.h"
#include "lumidrex/film/OverscanMask.h"

namespace lumidrex {

// The falloff arguments 2 to 7 of kernel_vignette for a vignette record.
struct VignetteArguments {
  math::float2 center_point{0.5f, 0.5f};
  float start_point = 0.0f, end_point = 0.0f, exposure = 0.0f, ratio = 0.0f, opacity = 1.0f;
};
VignetteArguments vignette_arguments(const states::Vignette& vignette);

// kernel_vignette; reads vignette_options. Carries the overscan mask mix-in but reads no mask.
class VignetteKernel : public StateKernel, public OverscanMask {
 public:
  VignetteKernel(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                 const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                 const std::string& library_path = {});
  ~VignetteKernel() override;

  // 2 center_point, 3 start_point, 4 end_point, 5 exposure, 6 ratio, 7 opacity, 8 to 12 the
  // gate (0, 0, 0, 0, source width), 13 roi_min (0, 0), 14 roi_max (1, 1). In mask display
  // (mask_view.mode or position.in_progress) the half-width is its minimum, the exposure -3
  // and the opacity 1. Needs a source texture.
  void setup(CommandEncoder& encoder) override;
};

}  // namespace lumidrex
