#pragma once
// Lays an overlay texture over the source with a blend mode, an opacity and an optional mask.

#include <memory>
#include <string>

#include "lumidrex/gpu/Kernel.h"

namespace lumidrex {

class BlendKernel : public Kernel {
 public:
  // mode: a QVRT_BlendingMode; interpolation: a QVRT_InterpolationMode (0 to 3) for sampling
  // the source and the overlay at the destination's size, else std::invalid_argument.
  // Without a mask a 1x1 white mask stands in, so the mask colour is the opacity.
  BlendKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
              const std::shared_ptr<TextureHolder>& destination, const std::shared_ptr<TextureHolder>& overlay,
              const std::shared_ptr<TextureHolder>& mask, float opacity, int mode, int interpolation,
              bool wait_until_completed, const std::string& library_path = {});
  ~BlendKernel() override;

  // Used by the next launch.
  void set_opacity(float opacity);
  void set_overlay(const std::shared_ptr<TextureHolder>& overlay);

  // 2 overlay, 3 has-mask flag, 4 opacity, 5 mode, 6 interpolation, 7 mask. Without an
  // overlay it throws std::runtime_error and nothing is launched.
  void setup(CommandEncoder& encoder) override;

 private:
  std::shared_ptr<TextureHolder> overlay_;
  std::shared_ptr<TextureHolder> mask_;
  float opacity_;
  int mode_;
  int interpolation_;
};

}  // namespace lumidrex
