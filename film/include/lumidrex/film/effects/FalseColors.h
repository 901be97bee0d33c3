#pragma once
// False colours ("False Color IRE, 16 zones"): every pixel coloured by its luma zone, with a
// legend near the left edge: the gradient strip, turned into the zone scale, and the panel
// carrying its markings.

#include <memory>
#include <string>

#include "lumidrex/film/effects/Overlay.h"
#include "lumidrex/gpu/MemoryHolder.h"
#include "lumidrex/state/FalseColors.h"

namespace lumidrex {

// The overlay base lays the gradient strip; kernel_falseColor colours by zones; a second
// overlay lays the scale panel. The legend images are mirrored as false_colors_overlay_type
// says when the kernel is built (999 left to right, 1000 top to bottom).
class FalseColorsKernel : public OverlayKernel {
 public:
  struct Options {
    bool scale_enabled = true;  // draw the legend

    static Options from(const states::FalseColors& record) { return {record.scale_enabled}; }
  };

  FalseColorsKernel(const void* command_queue, const Options& options, const std::shared_ptr<TextureHolder>& source,
                    const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                    const std::string& library_path = {});
  // With the legend.
  FalseColorsKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                    const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                    const std::string& library_path = {});
  ~FalseColorsKernel() override;

  // No GPU work.
  void set_options(const Options& options) { options_ = options; }
  const Options& get_options() const { return options_; }

  // Refits the strip, then, with the legend on, takes both legend images of the destination's
  // resolution class from the image cache. An empty destination only clears it.
  void set_destination(const std::shared_ptr<TextureHolder>& destination) override;

  using OverlayKernel::process;
  // With the legend: strip over the source into the destination (clamped, alpha 1), zones in
  // place, panel over them in place. Without: the zones of the source into the destination.
  void process() override;

  const std::shared_ptr<OverlayKernel>& get_scale_overlay() const { return scale_overlay_; }
  const std::shared_ptr<MemoryHolder>& get_palette() const { return palette_; }
  int get_levels() const { return levels_; }

 private:
  // Sets the gradient strip and the scale panel of the destination's class (fitting them).
  void take_legend(const std::shared_ptr<TextureHolder>& destination);

  std::shared_ptr<MemoryHolder> palette_;
  int levels_;
  std::shared_ptr<Kernel> false_color_pass_;
  std::shared_ptr<OverlayKernel> scale_overlay_;
  Options options_;
};

}  // namespace lumidrex
