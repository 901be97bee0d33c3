#pragma once
// Colour head of an enlarger: yellow, magenta and cyan filtration and split toning of the
// print, limited to the visible frame.

#include "lumidrex/film/FilmKernel.h"
#include "lumidrex/film/OverscanMask.h"
#include "lumidrex/film/PointwiseKernel.h"

namespace lumidrex {

// kernel_color_head; reads print_options.color_head and print_options.toning. Keeps the source
// alpha. Takes the visible-frame mask without the mix-in.
class ColorHeadKernel : public StateKernel, public PointwiseKernel {
 public:
  ColorHeadKernel(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                  const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                  const std::string& library_path = {});
  ~ColorHeadKernel() override;

  // The visible-frame mask; an empty pointer means no mask (a 1x1 placeholder is bound).
  void set_overscan_mask(const std::shared_ptr<TextureHolder>& mask) { overscan_mask_.set(mask); }
  const std::shared_ptr<TextureHolder>& get_overscan_mask() const { return overscan_mask_.get(); }

  // 2 the mask, 3 yellow, 4 magenta, 5 cyan (remapped), 6 compensation (1), 7 preserve_exposure,
  // 8 to 10 the shadow, midtone and highlight tones (remapped, 0 unless toning is on),
  // 11 opacity, 12 the blend mode (QVRT_Color with preserve_density, else QVRT_Normal).
  void setup(CommandEncoder& encoder) override;

 private:
  MaskArgument overscan_mask_;
};

}  // namespace lumidrex
